#include "EntrySource.h"

#include "util/AesTool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <stdexcept>

namespace host::gamepack {
namespace {

constexpr std::size_t ChunkSize = std::size_t{64} << 10;

}  // namespace

zip_source_t* EntrySource::Create(zip_t* archive, const ContentTree::File& file, const std::string* passPhrase,
                                  std::string* failure) {
    auto* state = new EntrySource(file, passPhrase, failure);
    auto* source = zip_source_function(archive, Callback, state);
    if (!source) {
        delete state;
        throw std::runtime_error(std::string("cannot add ") + file.name + ": " + zip_strerror(archive));
    }
    return source;
}

EntrySource::EntrySource(const ContentTree::File& file, const std::string* passPhrase, std::string* failure)
    : mFile(file), mPassPhrase(passPhrase), mFailure(failure) {
    zip_error_init(&mError);
}

EntrySource::~EntrySource() {
    Close();
    zip_error_fini(&mError);
}

zip_int64_t EntrySource::Callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* self = static_cast<EntrySource*>(state);
    if (command == ZIP_SOURCE_FREE) {
        delete self;
        return 0;
    }
    // Nothing may unwind through libzip's C frames.
    try {
        return self->Run(data, length, command);
    } catch (const std::exception& error) {
        return self->Fail(ZIP_ER_INTERNAL, self->mFile.name + ": " + error.what());
    }
}

zip_int64_t EntrySource::Run(void* data, zip_uint64_t length, zip_source_cmd_t command) {
    switch (command) {
        case ZIP_SOURCE_OPEN: return Open();
        case ZIP_SOURCE_READ: return Read(static_cast<char*>(data), static_cast<std::size_t>(length));
        case ZIP_SOURCE_CLOSE: Close(); return 0;
        case ZIP_SOURCE_STAT: return Stat(static_cast<zip_stat_t*>(data));
        case ZIP_SOURCE_ERROR: return zip_error_to_data(&mError, data, length);
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default: zip_error_set(&mError, ZIP_ER_OPNOTSUPP, 0); return -1;
    }
}

zip_int64_t EntrySource::Open() {
    mFd = ::open(mFile.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (mFd < 0) return Fail(ZIP_ER_OPEN, "cannot read " + mFile.path.string() + ": " + std::strerror(errno));
    mChunk.resize(ChunkSize);
    mPendingAt = 0;
    mEnded = false;
    if (mPassPhrase) mCipher.emplace(AesTool::CreateEncryptor(*mPassPhrase));
    return 0;
}

zip_int64_t EntrySource::Read(char* data, std::size_t length) {
    std::size_t copied = 0;
    while (copied < length) {
        if (mPendingAt == mPending.size()) {
            if (mEnded) break;
            if (!Refill()) return -1;
            continue;
        }
        const auto count = std::min(length - copied, mPending.size() - mPendingAt);
        std::memcpy(data + copied, mPending.data() + mPendingAt, count);
        copied += count;
        mPendingAt += count;
    }
    return static_cast<zip_int64_t>(copied);
}

bool EntrySource::Refill() {
    ssize_t got;
    do got = ::read(mFd, mChunk.data(), mChunk.size());
    while (got < 0 && errno == EINTR);
    if (got < 0) {
        Fail(ZIP_ER_READ, "cannot read " + mFile.path.string() + ": " + std::strerror(errno));
        return false;
    }
    const std::string_view input(mChunk.data(), static_cast<std::size_t>(got));
    mPendingAt = 0;
    mEnded = got == 0;
    if (!mCipher) {
        mPending.assign(input);
        return true;
    }
    mPending.resize(input.size() + CipherTransform::BlockSize);
    auto produced = mCipher->Update(input, mPending);
    if (mEnded) produced += mCipher->Final(std::span(mPending).subspan(produced));
    mPending.resize(produced);
    return true;
}

// Sources wait in the archive until zip_close reaches them, so an idle one
// keeps no descriptor or buffers.
void EntrySource::Close() {
    if (mFd >= 0) ::close(mFd);
    mFd = -1;
    mCipher.reset();
    mChunk = {};
    mPending = {};
}

zip_int64_t EntrySource::Stat(zip_stat_t* stat) {
    struct stat facts {};
    if (::stat(mFile.path.c_str(), &facts) != 0)
        return Fail(ZIP_ER_READ, "cannot read " + mFile.path.string() + ": " + std::strerror(errno));
    zip_stat_init(stat);
    constexpr auto block = CipherTransform::BlockSize;
    // Enciphering always pads: one to sixteen bytes up to a whole block.
    stat->size = mPassPhrase ? (mFile.size / block + 1) * block : mFile.size;
    stat->valid |= ZIP_STAT_SIZE;
    return sizeof(zip_stat_t);
}

zip_int64_t EntrySource::Fail(int code, const std::string& reason) {
    if (mFailure->empty()) *mFailure = reason;
    zip_error_set(&mError, code, 0);
    return -1;
}

}  // namespace host::gamepack
