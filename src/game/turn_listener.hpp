// Whoever wants to know how the turns go: a front end that keeps the player's times sets one
// before the run. With none set (the default) the game runs as it always did.
#pragma once

#include <cstdint>

namespace nb {

class TurnListener {
  public:
    virtual ~TurnListener() = default;
    // A turn began: its clock reading has just been taken, and nothing has read the clock since.
    // `turn` counts the run's turns from 1.
    virtual void turn_began(int turn, std::int16_t target) = 0;
    // A left press the game judged a miss; its buzz follows.
    virtual void wrong_press() = 0;
    // The target was hit, in the time the best-time box writes for it (hundredths of a second).
    // The last clock reading is the one of the pass that saw the press; the hit tune follows.
    virtual void hit(std::int32_t shown_hundredths) = 0;
    // No more turns: Escape, or an answer other than y. The farewell follows.
    virtual void run_ended() = 0;
};

// The listener the turns tell, or null.
TurnListener* turn_listener();

// `listener` hears the turns for as long as this lives.
class ListeningToTurns {
  public:
    explicit ListeningToTurns(TurnListener* listener);
    ~ListeningToTurns();
    ListeningToTurns(const ListeningToTurns&) = delete;
    ListeningToTurns& operator=(const ListeningToTurns&) = delete;

  private:
    TurnListener* before_;
};

}  // namespace nb
