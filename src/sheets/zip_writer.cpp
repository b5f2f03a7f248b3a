/*
 * Builds a zip archive in a growable in-memory libzip source and hands back its bytes. The
 * constructor opens an archive on that source, and Add registers each entry's data as a buffer
 * source, deflated at the chosen level. Finish closes the archive, which is when libzip compresses
 * and writes, then reads the source back into one string. Each entry's data must stay in place
 * until Finish, so data_ holds each one in its own heap string.
 */
#include "sheets/zip_writer.h"

#include <zip.h>

#include <new>
#include <stdexcept>

namespace pos::sheets {
namespace {

[[noreturn]] void Throw(zip_error_t* error) {
    const int code = zip_error_code_zip(error);
    const std::string text = zip_error_strerror(error);
    // Running out of memory becomes std::bad_alloc; any other libzip error becomes a runtime_error
    // carrying libzip's text.
    if (code == ZIP_ER_MEMORY)
        throw std::bad_alloc();
    throw std::runtime_error("libzip: " + text);
}

[[noreturn]] void Throw(zip_t* archive) {
    Throw(zip_get_error(archive));
}

}  // namespace

void ZipWriter::SourceFree::operator()(zip_source* source) const {
    zip_source_free(source);
}

void ZipWriter::Discard::operator()(zip* archive) const {
    zip_discard(archive);
}

ZipWriter::ZipWriter(int level) : level_(level) {
    zip_error_t error;
    zip_error_init(&error);
    // An empty buffer source that libzip grows as the archive is written into it.
    output_.reset(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!output_)
        Throw(&error);
    // The archive frees its source when closed; this one is read after that.
    zip_source_keep(output_.get());
    // ZIP_TRUNCATE starts the archive empty, whatever the source holds.
    archive_.reset(zip_open_from_source(output_.get(), ZIP_TRUNCATE, &error));
    if (!archive_) {
        zip_source_free(output_.get());  // the reference kept above
        Throw(&error);
    }
}

ZipWriter::~ZipWriter() = default;

void ZipWriter::Add(const std::string& name, std::string data) {
    // Each string lives on the heap by itself so its bytes stay put as data_ grows; a short string
    // keeps its bytes inside the object, which a vector reallocation would move.
    data_.push_back(std::make_unique<std::string>(std::move(data)));
    const std::string& bytes = *data_.back();
    zip_source_t* source = zip_source_buffer(archive_.get(), bytes.data(), bytes.size(), 0);
    if (source == nullptr)
        Throw(archive_.get());
    const zip_int64_t index =
        zip_file_add(archive_.get(), name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        // When adding fails, the archive has not taken the source, so it is freed here.
        zip_source_free(source);
        Throw(archive_.get());
    }
    if (zip_set_file_compression(archive_.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                 static_cast<zip_uint32_t>(level_)) != 0)
        Throw(archive_.get());
}

std::string ZipWriter::Finish() {
    // If closing fails, archive_ still owns the archive and Discard frees it.
    if (zip_close(archive_.get()) != 0)
        Throw(archive_.get());
    archive_.release();  // closed: freed by zip_close
    zip_source_t* output = output_.get();
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(output, &stat) != 0 || zip_source_open(output) != 0)
        Throw(zip_source_error(output));
    // The stat gives the finished archive's size, and one read fills the string; a short read
    // throws rather than return part of an archive.
    std::string bytes(static_cast<std::size_t>(stat.size), '\0');
    const zip_int64_t got = zip_source_read(output, bytes.data(), bytes.size());
    zip_source_close(output);
    if (got != static_cast<zip_int64_t>(bytes.size()))
        throw std::runtime_error("libzip: the archive made in memory reads back short");
    // Once the archive is closed, the entries no longer refer to their data.
    data_.clear();
    return bytes;
}

}  // namespace pos::sheets
