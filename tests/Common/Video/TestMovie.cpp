/*
 * Builds Ogg Theora files in memory for the decoder tests, using libtheora's encoder and libogg's
 * paging. StartEncoder sets up the encoder from TestMovieOptions. EncodeTestMovie first writes the
 * header packets, then each frame's packets, through an OggWriter that turns packets into pages.
 * The options control how packets are grouped into pages, whether frames are repeated, and whether
 * pages of a second made-up stream are placed between the video pages. MakeFlatFrame makes
 * single-colour frames whose plane sizes FramePlanes checks.
 */
#include "tests/Common/Video/TestMovie.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <stdexcept>

namespace Zobrel::Testing {

namespace {

int ChromaWidth(const TestMovieOptions& options) {
    // 4:4:4 keeps full chroma width, and the other formats halve it: 32 wide gives 16.
    return options.format == TH_PF_444 ? options.width : options.width / 2;
}

int ChromaHeight(const TestMovieOptions& options) {
    // Only 4:2:0 halves the height, so 4:2:2 keeps full-height chroma. With the default 32×16
    // 4:2:0 frame, each chroma plane is 16×8.
    return options.format == TH_PF_420 ? options.height / 2 : options.height;
}

class OggWriter {
public:
    explicit OggWriter(int serial) { ogg_stream_init(&state_, serial); }
    ~OggWriter() { ogg_stream_clear(&state_); }

    void Add(ogg_packet& packet) { ogg_stream_packetin(&state_, &packet); }
    void Flush(std::string& out) { Drain(out, true); }
    void PageOut(std::string& out) { Drain(out, false); }

private:
    // Flush forces every queued packet out, even onto a part-filled page. Pageout gives only pages
    // libogg considers full, leaving the rest queued. Each page is appended as its header bytes
    // followed by its body bytes.
    void Drain(std::string& out, bool flush) {
        ogg_page page;
        while ((flush ? ogg_stream_flush(&state_, &page) : ogg_stream_pageout(&state_, &page)) != 0) {
            out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
            out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
        }
    }
    ogg_stream_state state_;
};

// A made-up stream beside the video: its packets must never reach the decoder.
class OtherStream {
public:
    explicit OtherStream(int serial) : writer_(serial) { }
    void Write(std::string& out, bool first) {
        // The first nine bytes are text and the remaining 55 are zero, which gives a 64-byte
        // packet.
        unsigned char bytes[64] = {'n', 'o', 't', ' ', 'v', 'i', 'd', 'e', 'o'};
        ogg_packet packet = {};
        packet.packet = bytes;
        packet.bytes = sizeof(bytes);
        // Only the first packet opens the stream. Its granule position is just its index.
        packet.b_o_s = first ? 1 : 0;
        packet.packetno = count_;
        packet.granulepos = count_++;
        writer_.Add(packet);
        // Every packet is flushed onto its own page, so one of its pages falls between the video
        // pages each time Write is called.
        writer_.Flush(out);
    }

private:
    OggWriter writer_;
    int count_ = 0;
};

void FramePlanes(const TestMovieOptions& options, const TestFrame& frame, th_ycbcr_buffer& planes) {
    const int widths[3] = {options.width, ChromaWidth(options), ChromaWidth(options)};
    const int heights[3] = {options.height, ChromaHeight(options), ChromaHeight(options)};
    for (int plane = 0; plane < 3; ++plane) {
        // Each plane must match the size the pixel format gives it, or the encoder would read past
        // the vector.
        if (frame.planes[plane].size() != static_cast<size_t>(widths[plane] * heights[plane])) {
            throw std::invalid_argument("test frame plane of the wrong size");
        }
        planes[plane].width = widths[plane];
        planes[plane].height = heights[plane];
        // The stride equals the width because the vectors are packed with no padding. The data
        // pointers point into `frame` without copying it, so the frame must outlive the encode
        // call.
        planes[plane].stride = widths[plane];
        planes[plane].data = const_cast<unsigned char*>(frame.planes[plane].data());
    }
}

th_enc_ctx* StartEncoder(const TestMovieOptions& options) {
    th_info info;
    th_info_init(&info);
    // Rounded up to a multiple of 16: 30 becomes 32, and 48 stays 48. The picture size below keeps
    // the real size.
    info.frame_width = static_cast<ogg_uint32_t>((options.width + 15) & ~15);
    info.frame_height = static_cast<ogg_uint32_t>((options.height + 15) & ~15);
    info.pic_width = static_cast<ogg_uint32_t>(options.width);
    info.pic_height = static_cast<ogg_uint32_t>(options.height);
    info.fps_numerator = static_cast<ogg_uint32_t>(options.framesPerSecond);
    info.fps_denominator = 1;
    info.pixel_fmt = options.format;
    info.colorspace = TH_CS_UNSPECIFIED;
    // A bitrate of 0 selects quality 63, the top of Theora's 0 to 63 scale. Otherwise the target
    // bitrate drives the encoder.
    info.quality = options.bitrate == 0 ? 63 : 0;
    info.target_bitrate = options.bitrate;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    th_info_clear(&info);
    if (encoder == nullptr) {
        throw std::runtime_error("th_encode_alloc failed");
    }
    return encoder;
}

} // namespace

TestFrame MakeFlatFrame(const TestMovieOptions& options, unsigned char y, unsigned char cb, unsigned char cr) {
    const size_t chromaSize = static_cast<size_t>(ChromaWidth(options) * ChromaHeight(options));
    TestFrame frame;
    frame.planes[0].assign(static_cast<size_t>(options.width * options.height), y);
    frame.planes[1].assign(chromaSize, cb);
    frame.planes[2].assign(chromaSize, cr);
    return frame;
}

std::string EncodeTestMovie(const TestMovieOptions& options, const std::vector<TestFrame>& frames) {
    th_enc_ctx* encoder = StartEncoder(options);
    OggWriter video(options.serialNumber);
    OtherStream other(options.serialNumber + 1);
    std::string out;
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    bool first = true;
    while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
        video.Add(packet);
        if (first) {
            // Every beginning-of-stream page comes before any other page.
            video.Flush(out);
            if (options.secondStream) {
                other.Write(out, true);
            }
            first = false;
        }
    }
    th_comment_clear(&comment);
    // Otherwise the remaining header packets stay queued and go out on the same page as the first
    // frame's data.
    if (!options.dataInHeaderPage) {
        video.Flush(out);
    }
    for (size_t index = 0; index < frames.size(); ++index) {
        // The duplicate count is set before the frame at that index is submitted, so that frame is
        // the one repeated.
        if (static_cast<int>(index) == options.duplicateAfter) {
            int count = options.duplicateCount;
            th_encode_ctl(encoder, TH_ENCCTL_SET_DUP_COUNT, &count, sizeof(count));
        }
        th_ycbcr_buffer planes;
        FramePlanes(options, frames[index], planes);
        th_encode_ycbcr_in(encoder, planes);
        const bool last = index + 1 == frames.size();
        // The last flag makes the encoder emit its final packets for the end of the stream.
        while (th_encode_packetout(encoder, last ? 1 : 0, &packet) > 0) {
            video.Add(packet);
        }
        if (options.secondStream) {
            // With a second stream, each frame's packets are flushed and followed by one page of
            // the other stream, which alternates the two streams.
            video.Flush(out);
            other.Write(out, false);
        } else if (!options.dataInHeaderPage) {
            video.PageOut(out);
        }
    }
    // Sends out whatever is still queued, including everything kept back when dataInHeaderPage is
    // set.
    video.Flush(out);
    th_encode_free(encoder);
    return out;
}

} // namespace Zobrel::Testing
