#pragma once

#include <stdexcept>

namespace host {

// Raised when data cannot be enciphered or deciphered: a bad key, a cipher
// text of the wrong length or with bad padding.
class CipherError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace host
