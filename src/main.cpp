// The program's entry point on Linux: picks the host that connects the emulated PC to the world.
#include <cstdio>

int main() {
    std::fputs("numblitz: the terminal host is not built yet\n", stderr);
    return 1;
}
