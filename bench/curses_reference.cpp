// The reference for the start-up figures: the least a curses program does to take a terminal
// over and hand it back.
#include <curses.h>

int main() {
    initscr();
    refresh();
    endwin();
    return 0;
}
