#pragma once

#include <string>

namespace host {

// Opens web addresses in the desktop's browser, for a platform without a
// web view. Only http and https addresses go, each as the one argument of
// the opener program, started directly (posix_spawnp, no shell) and reaped
// off the main thread; anything else is refused with a log line.
class SystemBrowser {
public:
    static bool Open(const std::string& url);
    // The opener, found through PATH: "xdg-open" unless set (tests point it
    // at a script of their own).
    static void SetOpener(std::string program);
    static const std::string& Opener();
};

}  // namespace host
