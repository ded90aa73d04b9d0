#pragma once

#include <string>

namespace host::gamepack {

// A progress bar on standard error, one line redrawn in place, shown only
// when standard error is a terminal. The line is ended when the object goes
// away, so that whatever is printed next starts on a line of its own.
class Progress {
public:
    explicit Progress(std::string label);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // fraction from 0 to 1; the line is redrawn when the shown percentage changes.
    void Show(double fraction);

private:
    std::string mLabel;
    bool mTerminal;
    int mShown = -1;  // percentage on screen, -1 before the first draw
};

}  // namespace host::gamepack
