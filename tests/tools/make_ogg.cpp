// make_ogg: writes an Ogg Vorbis fixture with an exact sample rate, channel
// count, length and comment list, for tests and demo data.
//
//   make_ogg OUT.ogg --rate R --channels C (--seconds S | --samples N)
//            [--tone HZ] [--serial N] [--comment 'KEY=VALUE']...
//
// The length is exact: the end-of-stream granule position is the number of
// samples per channel handed to the encoder, which is what a reader's
// ov_pcm_total reports. Comments are written as given, in order, byte for
// byte (line feeds included). The signal is a quiet sine (--tone, default
// 440 Hz) or silence (--tone 0). The same options give the same bytes; files
// meant to be chained (concatenated) need different --serial numbers.
// Errors: a message on stderr, exit status 1.
#include <vorbis/vorbisenc.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Options {
    std::string out;
    long rate = 0;
    long channels = 0;
    double seconds = -1;
    long long samples = -1;
    double toneHz = 440.0;
    long serial = 0x0D0E0F01;
    std::vector<std::string> comments;
};

[[noreturn]] void fail(const std::string& message) {
    throw std::runtime_error(message);
}

// A bad command line; the usage text goes with its message.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
[[noreturn]] void usageError(const std::string& message) {
    throw UsageError(message);
}

const char* const kUsage =
    "usage: make_ogg OUT.ogg --rate R --channels C (--seconds S | --samples N)\n"
    "                [--tone HZ] [--serial N] [--comment 'KEY=VALUE']...";

long long parseInteger(const std::string& option, const char* text, long long min, long long max) {
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < min || value > max)
        usageError(option + ": not a whole number from " + std::to_string(min) + " to " +
                   std::to_string(max) + ": " + text);
    return value;
}

double parseReal(const std::string& option, const char* text) {
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(text, &end);
    if (errno != 0 || end == text || *end != '\0' || !std::isfinite(value) || value < 0)
        usageError(option + ": not a number >= 0: " + text);
    return value;
}

Options parseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) usageError(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--rate")
            o.rate = parseInteger(arg, value(), 1, 1000000);
        else if (arg == "--channels")
            o.channels = parseInteger(arg, value(), 1, 255);
        else if (arg == "--seconds")
            o.seconds = parseReal(arg, value());
        else if (arg == "--samples")
            o.samples = parseInteger(arg, value(), 0, (1LL << 40));
        else if (arg == "--tone")
            o.toneHz = parseReal(arg, value());
        else if (arg == "--serial")
            o.serial = parseInteger(arg, value(), 0, 0x7fffffff);
        else if (arg == "--comment")
            o.comments.emplace_back(value());
        else if (arg.size() > 1 && arg[0] == '-')
            usageError("unknown option " + arg);
        else if (o.out.empty())
            o.out = arg;
        else
            usageError("more than one output file");
    }
    if (o.out.empty() || o.rate == 0 || o.channels == 0)
        usageError("missing output file, --rate or --channels");
    if ((o.seconds >= 0) == (o.samples >= 0)) usageError("give exactly one of --seconds and --samples");
    if (o.samples < 0) {
        const double samples = o.seconds * static_cast<double>(o.rate);
        if (samples > static_cast<double>(1LL << 40)) usageError("--seconds: too long");
        o.samples = std::llround(samples);
    }
    return o;
}

// RAII owners of the encoder's C records; each is cleared exactly once.
struct Info {
    vorbis_info vi;
    Info() { vorbis_info_init(&vi); }
    ~Info() { vorbis_info_clear(&vi); }
    Info(const Info&) = delete;
    Info& operator=(const Info&) = delete;
};

struct Comments {
    vorbis_comment vc;
    Comments() { vorbis_comment_init(&vc); }
    ~Comments() { vorbis_comment_clear(&vc); }
    Comments(const Comments&) = delete;
    Comments& operator=(const Comments&) = delete;
};

struct Analysis {
    vorbis_dsp_state vd;
    vorbis_block vb;
    explicit Analysis(vorbis_info* vi) {
        if (vorbis_analysis_init(&vd, vi) != 0) fail("encoder does not start");
        vorbis_block_init(&vd, &vb);
    }
    ~Analysis() {
        vorbis_block_clear(&vb);
        vorbis_dsp_clear(&vd);
    }
    Analysis(const Analysis&) = delete;
    Analysis& operator=(const Analysis&) = delete;
};

struct Stream {
    ogg_stream_state os;
    explicit Stream(long serial) { ogg_stream_init(&os, static_cast<int>(serial)); }
    ~Stream() { ogg_stream_clear(&os); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
};

// The output file; removed again unless commit() is called.
class OutputFile {
public:
    explicit OutputFile(std::string path) : path_(std::move(path)), file_(std::fopen(path_.c_str(), "wb")) {
        if (!file_) fail(path_ + ": " + std::strerror(errno));
    }
    ~OutputFile() {
        if (file_) {
            std::fclose(file_);
            std::remove(path_.c_str());
        }
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(const ogg_page& page) {
        if (std::fwrite(page.header, 1, page.header_len, file_) != static_cast<size_t>(page.header_len) ||
            std::fwrite(page.body, 1, page.body_len, file_) != static_cast<size_t>(page.body_len))
            fail(path_ + ": " + std::strerror(errno));
    }
    void commit() {
        FILE* f = file_;
        file_ = nullptr;
        if (std::fclose(f) != 0) {
            std::remove(path_.c_str());
            fail(path_ + ": " + std::strerror(errno));
        }
    }

private:
    std::string path_;
    FILE* file_;
};

class Encoder {
public:
    Encoder(const Options& o, OutputFile& out) : out_(out), stream_(o.serial) {
        // Lowest quality: small files and quick encoding are all a fixture needs.
        if (vorbis_encode_init_vbr(&info_.vi, o.channels, o.rate, -0.1f) != 0)
            fail("the encoder has no setup for " + std::to_string(o.channels) + " channel(s) at " +
                 std::to_string(o.rate) + " Hz");
        for (const std::string& c : o.comments) vorbis_comment_add(&comments_.vc, c.c_str());
        analysis_.emplace(&info_.vi);
        writeHeaders();
    }

    // Hands the encoder `frames` samples per channel of the signal.
    void feed(long frames, long channels, double phaseStep, long long& sampleIndex) {
        float** buffer = vorbis_analysis_buffer(&analysis_->vd, static_cast<int>(frames));
        for (long f = 0; f < frames; ++f, ++sampleIndex) {
            // Phase from the sample index (not accumulated) so long files stay in tune.
            double phase = std::fmod(static_cast<double>(sampleIndex) * phaseStep, 2 * M_PI);
            float value = phaseStep == 0 ? 0.0f : static_cast<float>(0.05 * std::sin(phase));
            for (long c = 0; c < channels; ++c) buffer[c][f] = value;
        }
        vorbis_analysis_wrote(&analysis_->vd, static_cast<int>(frames));
        drain();
    }

    void finish() {
        vorbis_analysis_wrote(&analysis_->vd, 0);  // end of stream: the last granule is the sample count
        drain();
        ogg_page page;
        while (ogg_stream_flush(&stream_.os, &page) != 0) out_.write(page);
    }

private:
    void writeHeaders() {
        ogg_packet id, comment, code;
        vorbis_analysis_headerout(&analysis_->vd, &comments_.vc, &id, &comment, &code);
        ogg_stream_packetin(&stream_.os, &id);
        ogg_stream_packetin(&stream_.os, &comment);
        ogg_stream_packetin(&stream_.os, &code);
        // The headers end on a page of their own, as readers expect.
        ogg_page page;
        while (ogg_stream_flush(&stream_.os, &page) != 0) out_.write(page);
    }

    void drain() {
        vorbis_dsp_state& vd = analysis_->vd;
        vorbis_block& vb = analysis_->vb;
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet) == 1) {
                ogg_stream_packetin(&stream_.os, &packet);
                ogg_page page;
                while (ogg_stream_pageout(&stream_.os, &page) != 0) out_.write(page);
            }
        }
    }

    OutputFile& out_;
    Info info_;
    Comments comments_;
    // Built once info_ is set up, and cleared before it (members go in reverse order).
    std::optional<Analysis> analysis_;
    Stream stream_;
};

void encode(const Options& o) {
    OutputFile out(o.out);
    {
        Encoder encoder(o, out);
        const double phaseStep = 2 * M_PI * o.toneHz / static_cast<double>(o.rate);
        long long index = 0;
        for (long long left = o.samples; left > 0;) {
            long frames = static_cast<long>(left < 4096 ? left : 4096);
            encoder.feed(frames, o.channels, phaseStep, index);
            left -= frames;
        }
        encoder.finish();
    }
    out.commit();
}

}  // namespace

// libvorbisenc 1.3.7 loses one block of its six-channel (5.1) setup, which no
// call of ours can free; the leak checker of sanitizer builds is told so.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() {
    return "leak:vorbis_encode_setup_init\n";
}
extern "C" __attribute__((used)) const char* __lsan_default_options() {
    return "print_suppressions=0";
}

int main(int argc, char** argv) {
    try {
        encode(parseOptions(argc, argv));
        return 0;
    } catch (const UsageError& e) {
        std::fprintf(stderr, "make_ogg: %s\n%s\n", e.what(), kUsage);
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_ogg: %s\n", e.what());
        return 1;
    }
}
