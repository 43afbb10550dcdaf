/*
 * Keeps one listener pointer for the whole program, not owned; scoped objects set it and put the
 * earlier one back, so nested scopes must end in reverse order.
 */
#include "game/turn_listener.hpp"

namespace nb {

namespace {

TurnListener* listening = nullptr;

}  // namespace

TurnListener* turn_listener() {
    return listening;
}

ListeningToTurns::ListeningToTurns(TurnListener* listener) : before_(listening) {
    listening = listener;
}

ListeningToTurns::~ListeningToTurns() {
    listening = before_;
}

}  // namespace nb
