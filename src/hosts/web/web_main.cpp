// The program's entry point in a page: the page's arguments (web/page.js takes them from the
// address) as the command line, the browser host as the world.
#include <string>
#include <vector>

#include "hosts/common/cp437.hpp"
#include "hosts/web/web_host.hpp"

int main(int argc, char** argv) {
    std::vector<nb::Text> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(nb::host::utf8_to_cp437(argv[i]));
    nb::web::WebHost host;
    return host.run(std::move(arguments));
}
