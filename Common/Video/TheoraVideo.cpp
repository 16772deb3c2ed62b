/*
 * Pulls Ogg pages from an engine Stream through libogg and sorts them by serial number into one
 * OggStream state each. It feeds the packets of the first stream libtheora accepts as Theora to
 * the decoder. Open reads pages until the headers are complete and the first data packet is
 * waiting, then StartDecoder builds the decoder from the header setup. After that, each
 * DecodeNextFrame pulls that stream's next packet, reading more pages as needed, and decodes it
 * into frame_. All reads share one sync state, so header reading and frame reading continue
 * through the same buffered bytes.
 */
#include "Common/Video/TheoraVideo.h"

#include "Common/Core/Fatal.h"
#include "Common/Storage/Stream.h"

namespace Zobrel {

namespace {

constexpr int kReadBlockSize = 4096;
// th_decode_headerin returns this for a packet of another codec; such a packet is skipped instead
// of being treated as an error.
constexpr int kNotTheoraPacket = TH_ENOTFORMAT; // -21

// The message is empty; the line number tells which step failed.
[[noreturn]] void FailDecoding(int line) { PanicError(__FILE__, line, ""); }

} // namespace

OggStream::OggStream(int serial) : serialNumber(serial) {
    if (ogg_stream_init(&state, serial) != 0) {
        FailDecoding(__LINE__);
    }
}

OggStream::~OggStream() { ogg_stream_clear(&state); }

std::unique_ptr<TheoraVideo> TheoraVideo::Open(Stream& stream) {
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<TheoraVideo> video(new TheoraVideo(stream));
    video->ReadHeaders();
    return video;
}

TheoraVideo::TheoraVideo(Stream& stream) : stream_(stream) {
    th_info_init(&info_);
    th_comment_init(&comment_);
    ogg_sync_init(&sync_);
}

TheoraVideo::~TheoraVideo() {
    // The stream states go first, then the sync state. Setup is still held here only when the
    // headers never completed.
    oggStreams_.clear();
    ogg_sync_clear(&sync_);
    th_info_clear(&info_);
    th_comment_clear(&comment_);
    if (setup_ != nullptr) {
        th_setup_free(setup_);
    }
    if (decoder_ != nullptr) {
        th_decode_free(decoder_);
    }
}

// Reads on only while no whole page is buffered, and stops at the end of
// the stream: a file cut inside a page ends at its last whole page.
bool TheoraVideo::ReadPage(ogg_page& page) {
    while (ogg_sync_pageout(&sync_, &page) != 1) {
        if (stream_.IsEof()) {
            return false;
        }
        // libogg hands out a buffer of kReadBlockSize bytes that is filled directly;
        // ogg_sync_wrote then marks how many of them are valid.
        char* buffer = ogg_sync_buffer(&sync_, kReadBlockSize);
        if (buffer == nullptr) {
            FailDecoding(__LINE__);
        }
        const int bytesRead = stream_.Read(buffer, kReadBlockSize, true);
        if (bytesRead <= 0) {
            return false;
        }
        if (ogg_sync_wrote(&sync_, bytesRead) != 0) {
            FailDecoding(__LINE__);
        }
    }
    return true;
}

void TheoraVideo::ReadHeaders() {
    ogg_page page;
    while (!headersDone_ && ReadPage(page)) {
        const int serial = ogg_page_serialno(&page);
        // Only a beginning-of-stream page opens a new logical stream. During the header phase, a
        // page whose serial is still unknown finds nothing below and is fatal.
        if (ogg_page_bos(&page) && !oggStreams_.contains(serial)) {
            oggStreams_.emplace(serial, std::make_unique<OggStream>(serial));
        }
        const auto found = oggStreams_.find(serial);
        if (found == oggStreams_.end() || ogg_stream_pagein(&found->second->state, &page) != 0) {
            FailDecoding(__LINE__);
        }
        ReadHeaderPackets(*found->second);
    }
    if (headersDone_) {
        StartDecoder();
    }
}

void TheoraVideo::ReadHeaderPackets(OggStream& oggStream) {
    ogg_packet packet;
    while (!headersDone_) {
        const int peeked = ogg_stream_packetpeek(&oggStream.state, &packet);
        if (peeked == 0) {
            return;
        }
        if (peeked < 0) {
            FailDecoding(__LINE__);
        }
        // Until some stream has taken a Theora header, every stream's packets are offered; after
        // that, other streams' packets are only discarded.
        if (theoraStream_ == nullptr || theoraStream_ == &oggStream) {
            const int result = th_decode_headerin(&info_, &comment_, &setup_, &packet);
            if (result > 0) {
                theoraStream_ = &oggStream;
            } else if (result == 0) {
                // The first data packet stays in the stream: it is the first frame.
                headersDone_ = true;
                return;
            } else if (result != kNotTheoraPacket) {
                FailDecoding(__LINE__);
            }
        }
        // A peeked packet is removed only after it was used or skipped, which leaves the data
        // packet from result 0 in place for GetPacket.
        if (ogg_stream_packetout(&oggStream.state, &packet) != 1) {
            FailDecoding(__LINE__);
        }
    }
}

void TheoraVideo::StartDecoder() {
    decoder_ = th_decode_alloc(&info_, setup_);
    if (decoder_ == nullptr) {
        FailDecoding(__LINE__);
    }
    // Setup is needed only to allocate the decoder. Nulling it keeps the destructor from freeing
    // it a second time.
    th_setup_free(setup_);
    setup_ = nullptr;
    int maximumLevel = 0;
    if (th_decode_ctl(decoder_, TH_DECCTL_GET_PPLEVEL_MAX, &maximumLevel, sizeof(maximumLevel)) != 0) {
        FailDecoding(__LINE__);
    }
    // Post-processing off: decoding stays cheap.
    int level = 0;
    if (th_decode_ctl(decoder_, TH_DECCTL_SET_PPLEVEL, &level, sizeof(level)) != 0) {
        FailDecoding(__LINE__);
    }
}

// Pages of every stream go into their own states; only the asked stream's
// packets are taken out. A page of a serial never met at a
// beginning-of-stream page (a chained file) is dropped, so such a movie ends
// with its first chain.
bool TheoraVideo::GetPacket(OggStream& oggStream, ogg_packet& packet) {
    ogg_page page;
    while (ogg_stream_packetout(&oggStream.state, &packet) != 1) {
        if (!ReadPage(page)) {
            return false;
        }
        const auto found = oggStreams_.find(ogg_page_serialno(&page));
        if (found == oggStreams_.end()) {
            continue;
        }
        if (ogg_stream_pagein(&found->second->state, &page) != 0) {
            FailDecoding(__LINE__);
        }
    }
    return true;
}

bool TheoraVideo::DecodeNextFrame() {
    // Without a decoder, nothing is read from the stream at all.
    if (decoder_ == nullptr) {
        return false;
    }
    ogg_packet packet;
    if (!GetPacket(*theoraStream_, packet)) {
        return false;
    }
    DecodePacket(packet);
    return true;
}

void TheoraVideo::DecodePacket(ogg_packet& packet) {
    // Each packet updates granulePosition_, which GetFrameTime turns into seconds.
    const int result = th_decode_packetin(decoder_, &packet, &granulePosition_);
    // TH_DUPFRAME marks a packet that repeats the previous frame; it is accepted, and the planes
    // then show that frame again.
    if (result != 0 && result != TH_DUPFRAME) {
        FailDecoding(__LINE__);
    }
    if (th_decode_ycbcr_out(decoder_, frame_) != 0) {
        FailDecoding(__LINE__);
    }
}

double TheoraVideo::GetFrameTime() const {
    // Before any decode, the time is computed from granule position 0.
    return decoder_ == nullptr ? 0.0 : th_granule_time(decoder_, granulePosition_);
}

} // namespace Zobrel
