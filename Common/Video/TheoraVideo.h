#pragma once

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <cstdint>
#include <map>
#include <memory>

namespace Zobrel {

class Stream;

// One logical stream of an Ogg file, met at its beginning-of-stream page.
struct OggStream {
    explicit OggStream(int serialNumber);
    ~OggStream();
    OggStream(const OggStream&) = delete;
    OggStream& operator=(const OggStream&) = delete;

    int serialNumber;
    ogg_stream_state state;
    bool isActive = true;
};

// Decodes the Theora video of one Ogg file, frame by frame. Other logical
// streams (an audio track) are carried along and never decoded. There is no
// seek: to restart, seek the stream to 0 and open a new decoder.
class TheoraVideo {
public:
    // Reads the headers from `stream`, which is not owned and must outlive
    // the decoder. A file without a Theora stream opens with no decoder.
    static std::unique_ptr<TheoraVideo> Open(Stream& stream);
    ~TheoraVideo();
    TheoraVideo(const TheoraVideo&) = delete;
    TheoraVideo& operator=(const TheoraVideo&) = delete;

    // Decodes the next frame into GetFrame(); false at the end of the file
    // and for a file without a Theora stream.
    bool DecodeNextFrame();
    // Time of the last decoded frame, in seconds.
    double GetFrameTime() const;

    bool HasVideo() const { return decoder_ != nullptr; }
    const th_info& GetInfo() const { return info_; }
    // The decoder's own planes: valid until the next decode.
    const th_ycbcr_buffer& GetFrame() const { return frame_; }

private:
    explicit TheoraVideo(Stream& stream);

    bool ReadPage(ogg_page& page);
    void ReadHeaders();
    // Hands the stream's waiting packets to the header phase until the
    // first data packet, which stays in the stream.
    void ReadHeaderPackets(OggStream& oggStream);
    void StartDecoder();
    bool GetPacket(OggStream& oggStream, ogg_packet& packet);
    void DecodePacket(ogg_packet& packet);

    Stream& stream_;
    std::map<int, std::unique_ptr<OggStream>> oggStreams_;
    OggStream* theoraStream_ = nullptr;
    th_info info_;
    th_comment comment_;
    th_setup_info* setup_ = nullptr;
    th_dec_ctx* decoder_ = nullptr;
    th_ycbcr_buffer frame_ = {};
    ogg_int64_t granulePosition_ = 0;
    bool headersDone_ = false;
    ogg_sync_state sync_;
};

} // namespace Zobrel
