#pragma once

#include <stdexcept>

namespace host::gamepack {

// A command line that cannot be carried out as written (status 2), as
// opposed to work that failed on the way (status 1).
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace host::gamepack
