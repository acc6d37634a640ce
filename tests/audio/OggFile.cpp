/*
 * Makes Ogg Vorbis test files with libvorbis and libogg, and reads them back with vorbisfile.
 * writeOgg sets up the encoder and writes the three header packets first. It then feeds a tone
 * sweep in chunks and writes each finished page to the file. decodeOgg collects every PCM byte
 * that vorbisfile returns.
 */
#include "OggFile.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace audio::testing {

bool writeOgg(const std::string& path, int channels, int rate, int frames, int serial) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.1f) != 0) {
        vorbis_info_clear(&vi);
        std::fclose(out);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    bool ok = true;
    // Once a write falls short, ok stays false and later pages are skipped, but the file is still
    // closed at the end.
    auto writePage = [&] {
        ok = ok && std::fwrite(page.header, 1, page.header_len, out) == static_cast<size_t>(page.header_len);
        ok = ok && std::fwrite(page.body, 1, page.body_len, out) == static_cast<size_t>(page.body_len);
    };
    // Flushing forces the header packets onto pages of their own before any audio packet enters
    // the stream.
    while (ogg_stream_flush(&os, &page) != 0)
        writePage();

    const int chunk = 1024;
    double phase = 0.0;
    // The loop runs once past the last chunk. When done reaches frames, n is 0, which ends the
    // stream, and done steps to frames + 1 to stop. With frames 0 only that final pass happens.
    for (int done = 0; done <= frames;) {
        const int n = std::min(chunk, frames - done);
        if (n > 0) {
            float** buf = vorbis_analysis_buffer(&vd, n);
            for (int i = 0; i < n; ++i) {
                // A slow sweep keeps every stretch of the track distinct.
                const double t = static_cast<double>(done + i) / rate;
                // Phase is accumulated rather than computed from t, so the frequency (220 Hz,
                // rising 40 Hz each second) changes without jumps. At rate 44100, frame 44100
                // plays at 260 Hz.
                phase += 2.0 * 3.141592653589793 * (220.0 + 40.0 * t) / rate;
                for (int c = 0; c < channels; ++c)
                    buf[c][i] = static_cast<float>(0.5 * std::sin(phase + c));
            }
        }
        vorbis_analysis_wrote(&vd, n);  // 0 marks the end of the stream
        done += n > 0 ? n : 1;
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet) != 0) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0)
                    writePage();
            }
        }
    }
    while (ogg_stream_flush(&os, &page) != 0)
        writePage();
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return std::fclose(out) == 0 && ok;
}

std::vector<std::uint8_t> decodeOgg(const std::string& path) {
    std::vector<std::uint8_t> out;
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0)
        return out;
    char buf[4096];
    int bitstream = 0;
    for (;;) {
        // The arguments ask for little-endian, 16-bit, signed samples. A result of 0 means end of
        // file, and a negative result is an error that is skipped while reading goes on.
        const long n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &bitstream);
        if (n == 0)
            break;
        if (n > 0)
            out.insert(out.end(), buf, buf + n);
    }
    ov_clear(&vf);
    return out;
}

}  // namespace audio::testing
