// The program's entry point on Windows (see app/app.hpp): the command line as the system keeps
// it, in UTF-16, so that any file name typed reaches the program as it was typed.
#include "app/app.hpp"
#include "app/command_line.hpp"

int main() {
    return nb::app::run(nb::app::command_line_arguments());
}
