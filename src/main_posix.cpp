// The program's entry point on Linux (see app/app.hpp).
#include <string>
#include <vector>

#include "app/app.hpp"

int main(int argc, char** argv) {
    return nb::app::run(std::vector<std::string>(argv + 1, argv + argc));
}
