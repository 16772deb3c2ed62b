/*
 * Adapts a CallbackFile to libsndfile's virtual I/O so libsndfile can decode from the file
 * system's callbacks. The Decoder owns both the file and the libsndfile handle. When it reports
 * failure, a file-access error comes before a decode error.
 */
#include "Platforms/FmodEx/Decoder.h"

#include <cstdio>

namespace Zobrel::FmodEx {

namespace {

CallbackFile& FileOf(void* userData) { return *static_cast<CallbackFile*>(userData); }

sf_count_t FileLength(void* userData) { return FileOf(userData).Size(); }

sf_count_t FileSeek(sf_count_t offset, int whence, void* userData)
{
    CallbackFile& file = FileOf(userData);
    // SEEK_SET and any unknown whence count from 0. A target below 0 fails with -1.
    sf_count_t base = whence == SEEK_CUR ? file.Tell() : whence == SEEK_END ? file.Size() : 0;
    if (!file.Seek(base + offset))
        return -1;
    return file.Tell();
}

sf_count_t FileRead(void* buffer, sf_count_t bytes, void* userData)
{
    return FileOf(userData).Read(buffer, bytes);
}

// Writes store nothing, since the file is only opened for reading.
sf_count_t FileWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t FileTell(void* userData) { return FileOf(userData).Tell(); }

SF_VIRTUAL_IO virtualIo = { FileLength, FileSeek, FileRead, FileWrite, FileTell };

} // namespace

FMOD_RESULT Decoder::Open(const FileSystem& fileSystem, const char* name, std::unique_ptr<Decoder>& decoder)
{
    std::unique_ptr<Decoder> opened(new Decoder);
    opened->file_ = std::make_unique<CallbackFile>(fileSystem);
    FMOD_RESULT result = opened->file_->Open(name);
    if (result != FMOD_OK)
        return result;
    // The file must stay alive for as long as sndFile_ does, because libsndfile keeps calling back
    // into it.
    opened->sndFile_ = sf_open_virtual(&virtualIo, SFM_READ, &opened->info_, opened->file_.get());
    // The file's error is checked first, so a truncated or unreadable file reports its own code
    // instead of a format error.
    if (opened->file_->Failure() != FMOD_OK)
        return opened->file_->Failure();
    // Only mono and stereo with a positive rate are taken. On any failure the partly opened
    // decoder is destroyed and `decoder` is left unchanged.
    if (!opened->sndFile_ || opened->info_.channels < 1 || opened->info_.channels > 2
        || opened->info_.samplerate <= 0)
        return FMOD_ERR_FORMAT;
    decoder = std::move(opened);
    return FMOD_OK;
}

Decoder::~Decoder()
{
    if (sndFile_)
        sf_close(sndFile_);
}

std::int64_t Decoder::Read(std::int16_t* pcm, std::int64_t frames)
{
    sf_count_t got = sf_readf_short(sndFile_, pcm, frames);
    // A short read with no libsndfile error is just the end of the data. Only a reported error
    // marks the decode as failed.
    if (got < frames && sf_error(sndFile_) != SF_ERR_NO_ERROR)
        decodeFailed_ = true;
    return got < 0 ? 0 : got;
}

// Succeeds only when libsndfile lands exactly on the frame asked for.
bool Decoder::SeekToFrame(std::int64_t frame) { return sf_seek(sndFile_, frame, SEEK_SET) == frame; }

FMOD_RESULT Decoder::Failure() const
{
    if (file_->Failure() != FMOD_OK)
        return file_->Failure();
    // A decode error that has no file-access cause is reported as a bad file.
    return decodeFailed_ ? FMOD_ERR_FILE_BAD : FMOD_OK;
}

} // namespace Zobrel::FmodEx
