/*
 * Opens the libzip shared library at run time and looks up the functions the reader and writer
 * call, keeping them in one table for the rest of the process. The first loadLibZip() does the
 * work through loaded(); later calls, and libZip(), answer from that stored result.
 */
#include "LibZip.h"

#include "qxcommon/QXModule.h"

namespace QXZipNS {

namespace {

// Starts with null function pointers and ok false, so a load that stops early is reported as
// failed.
struct Loaded {
    LibZip functions{};
    bool ok = false;
    std::string error;
};

using QXCommonNS::moduleEntry;

Loaded load() {
    Loaded l;
    void* library = QXCommonNS::openSystemLibrary(QXZIP_LIBZIP_SONAME, l.error);
    if (!library) return l;
    LibZip& f = l.functions;
    std::string& e = l.error;
    // The chain stops at the first function that cannot be found, so ok is true only for a
    // complete table; the pointers after that one stay null.
    l.ok = moduleEntry(library, "zip_close", f.zip_close, e) && moduleEntry(library, "zip_discard", f.zip_discard, e) &&
           moduleEntry(library, "zip_error_code_system", f.zip_error_code_system, e) &&
           moduleEntry(library, "zip_error_fini", f.zip_error_fini, e) &&
           moduleEntry(library, "zip_error_init_with_code", f.zip_error_init_with_code, e) &&
           moduleEntry(library, "zip_error_strerror", f.zip_error_strerror, e) &&
           moduleEntry(library, "zip_error_system_type", f.zip_error_system_type, e) &&
           moduleEntry(library, "zip_fclose", f.zip_fclose, e) && moduleEntry(library, "zip_file_add", f.zip_file_add, e) &&
           moduleEntry(library, "zip_file_get_error", f.zip_file_get_error, e) &&
           moduleEntry(library, "zip_fopen_index", f.zip_fopen_index, e) && moduleEntry(library, "zip_fread", f.zip_fread, e) &&
           moduleEntry(library, "zip_get_error", f.zip_get_error, e) &&
           moduleEntry(library, "zip_get_num_entries", f.zip_get_num_entries, e) &&
           moduleEntry(library, "zip_name_locate", f.zip_name_locate, e) && moduleEntry(library, "zip_open", f.zip_open, e) &&
           moduleEntry(library, "zip_source_buffer", f.zip_source_buffer, e) &&
           moduleEntry(library, "zip_source_file", f.zip_source_file, e) &&
           moduleEntry(library, "zip_source_free", f.zip_source_free, e) &&
           moduleEntry(library, "zip_stat_index", f.zip_stat_index, e) && moduleEntry(library, "zip_stat_init", f.zip_stat_init, e) &&
           moduleEntry(library, "zip_strerror", f.zip_strerror, e);
    return l;
}

const Loaded& loaded() {
    // A local static is initialised once, even when several threads arrive together. A failed load
    // is kept as well and is not tried again.
    static const Loaded l = load();
    return l;
}

} // namespace

const LibZip* loadLibZip(std::string& error) {
    const Loaded& l = loaded();
    if (!l.ok) {
        error = l.error;
        return nullptr;
    }
    return &l.functions;
}

// Does not look at ok: after a failed load the table holds null pointers, so loadLibZip() must
// have answered non-null first.
const LibZip& libZip() { return loaded().functions; }

} // namespace QXZipNS
