#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/scene/Input.h"

namespace host {

// gamehost --input FILE: timed pointer and key input, pushed before the
// frame each entry is due on, so that a run can press a script's buttons
// headless and the same way every time (on the virtual clock). The file is a
// JSON array of entries, replayed in file order:
//   {"frame": 30, "press": [360, 640]}            pointer 0 goes down at (360, 640)
//   {"time": 1.5, "move": [360, 700], "pointer": 1}
//   {"frame": 31, "release": [360, 700], "button": 1}
//   {"frame": 40, "text": "Ann"}, {"frame": 41, "key": "Enter"}
// Positions are screen pixels from the lower-left corner, y up; "frame" is
// the frame's number from 1, "time" the host's seconds since start.
class InputReplay {
public:
    // The file's entries; throws std::runtime_error with the entry and the
    // reason when the file cannot be read or an entry is wrong.
    static InputReplay Load(const std::string& file);

    // Pushes the entries due by the frame about to run, with its number and time.
    void PushDue(long frame, double time, platform::Input& input);

private:
    struct Entry {
        std::optional<long> frame;
        double time = 0;
        std::vector<platform::InputRecord> records;
    };

    std::vector<Entry> mEntries;
    std::size_t mNext = 0;
};

}  // namespace host
