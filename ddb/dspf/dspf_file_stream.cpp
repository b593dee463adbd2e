/*
 * Builds standard streams over files, each owning all that lies beneath it. For a gzip path an
 * opener first opens a file device, tests it, then builds a filter chain ending at that device;
 * for a plain path it creates an fstream. Both ways meet at one state check before the stream is
 * handed over.
 */
#include "ddb/dspf/dspf_file_stream.h"

#include <boost/iostreams/device/file.hpp>
#include <boost/iostreams/filter/gzip.hpp>
#include <boost/iostreams/filtering_stream.hpp>

#include <fstream>
#include <istream>
#include <ostream>

namespace bio = boost::iostreams;

namespace {

// The length test comes first because the subtraction would wrap for names shorter than three
// characters.
bool is_gzip_name(std::string const& path) { return path.size() >= 3 && path.compare(path.size() - 3, 3, ".gz") == 0; }

}  // namespace

std::unique_ptr<std::ostream> dspf_open_output_file(std::string const& path, int level) {
    if (path.empty()) return nullptr;
    std::unique_ptr<std::ostream> stream;
    if (is_gzip_name(path)) {
        bio::file_sink sink(path, std::ios::out | std::ios::binary | std::ios::trunc);
        if (!sink.is_open()) return nullptr;
        auto gz = std::make_unique<bio::filtering_ostream>();
        gz->push(bio::gzip_compressor(bio::gzip_params(level)));
        // The filter goes before the device, since pushing a device completes the chain.
        gz->push(sink);
        stream = std::move(gz);
    } else {
        stream = std::make_unique<std::ofstream>(path, std::ios::out | std::ios::binary | std::ios::trunc);
    }
    if (stream->fail() || stream->bad()) return nullptr;
    return stream;
}

std::unique_ptr<std::istream> dspf_open_input_file(std::string const& path) {
    if (path.empty()) return nullptr;
    std::unique_ptr<std::istream> stream;
    if (is_gzip_name(path)) {
        bio::file_source source(path, std::ios::in | std::ios::binary);
        if (!source.is_open()) return nullptr;
        auto gz = std::make_unique<bio::filtering_istream>();
        gz->push(bio::gzip_decompressor());
        gz->push(source);
        stream = std::move(gz);
    } else {
        stream = std::make_unique<std::ifstream>(path, std::ios::in | std::ios::binary);
    }
    if (stream->fail() || stream->bad()) return nullptr;
    return stream;
}
