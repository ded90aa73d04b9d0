#pragma once

#include "ContentTree.h"
#include "util/CipherTransform.h"

#include <zip.h>

#include <optional>
#include <string>
#include <vector>

namespace host::gamepack {

// Feeds one file to libzip as it asks for the bytes, enciphered on the way
// when a pass phrase is given, so that no entry is ever held in memory whole.
// libzip owns the source and frees it; a read or cipher failure is described
// in *failure (libzip itself only knows an error code).
class EntrySource {
public:
    // passPhrase: null for an entry stored plain. Both pointers must outlive
    // the archive's zip_close.
    static zip_source_t* Create(zip_t* archive, const ContentTree::File& file, const std::string* passPhrase,
                                std::string* failure);

private:
    EntrySource(const ContentTree::File& file, const std::string* passPhrase, std::string* failure);
    ~EntrySource();

    static zip_int64_t Callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command);
    zip_int64_t Run(void* data, zip_uint64_t length, zip_source_cmd_t command);
    zip_int64_t Open();
    zip_int64_t Read(char* data, std::size_t length);
    bool Refill();
    void Close();
    zip_int64_t Stat(zip_stat_t* stat);
    zip_int64_t Fail(int code, const std::string& reason);

    ContentTree::File mFile;
    const std::string* mPassPhrase;
    std::string* mFailure;
    int mFd = -1;
    std::optional<CipherTransform> mCipher;
    std::vector<char> mChunk;
    std::string mPending;  // produced bytes not yet handed to libzip, from mPendingAt
    std::size_t mPendingAt = 0;
    bool mEnded = false;  // the file has been read through and the cipher finished
    zip_error_t mError;
};

}  // namespace host::gamepack
