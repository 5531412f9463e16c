/*
 * Opens libzip at run time and collects its functions in a table of pointers, so callers reach the
 * library only through that table. The first call of loadLibZip or libZip does the loading, and
 * later calls share the one stored result. Callers start with loadLibZip, which reports failure,
 * and can then use libZip for plain access.
 */
#include "LibZip.h"

#include <dlfcn.h>

namespace QXZipNS {

namespace {

struct Loaded {
    LibZip functions{};
    bool ok = false;
    std::string error;
};

template <class Function>
bool entry(void* library, const char* name, Function& out, std::string& error) {
    out = reinterpret_cast<Function>(::dlsym(library, name));
    // Keeps the message of an earlier failed lookup, so error names a single function even when
    // several are missing.
    if (!out && error.empty()) error = std::string("libzip has no ") + name;
    return out != nullptr;
}

Loaded load() {
    Loaded l;
    // The library stays loaded for the process's life.
    void* library = ::dlopen(QXZIP_LIBZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // Read once into a variable because dlerror clears its message when called; a second call
        // would return null.
        const char* why = ::dlerror();
        l.error = std::string("libzip cannot be loaded: ") + (why ? why : QXZIP_LIBZIP_SONAME);
        return l;
    }
    LibZip& f = l.functions;
    std::string& e = l.error;
    // The operator & rather than && makes every lookup run even after one fails; one false result
    // is enough to make ok false.
    l.ok = entry(library, "zip_close", f.zip_close, e) & entry(library, "zip_discard", f.zip_discard, e) &
           entry(library, "zip_error_code_system", f.zip_error_code_system, e) &
           entry(library, "zip_error_fini", f.zip_error_fini, e) &
           entry(library, "zip_error_init_with_code", f.zip_error_init_with_code, e) &
           entry(library, "zip_error_strerror", f.zip_error_strerror, e) &
           entry(library, "zip_error_system_type", f.zip_error_system_type, e) &
           entry(library, "zip_fclose", f.zip_fclose, e) & entry(library, "zip_file_add", f.zip_file_add, e) &
           entry(library, "zip_file_get_error", f.zip_file_get_error, e) &
           entry(library, "zip_fopen_index", f.zip_fopen_index, e) & entry(library, "zip_fread", f.zip_fread, e) &
           entry(library, "zip_get_error", f.zip_get_error, e) &
           entry(library, "zip_get_num_entries", f.zip_get_num_entries, e) &
           entry(library, "zip_name_locate", f.zip_name_locate, e) & entry(library, "zip_open", f.zip_open, e) &
           entry(library, "zip_source_buffer", f.zip_source_buffer, e) &
           entry(library, "zip_source_file", f.zip_source_file, e) &
           entry(library, "zip_source_free", f.zip_source_free, e) &
           entry(library, "zip_stat_index", f.zip_stat_index, e) & entry(library, "zip_stat_init", f.zip_stat_init, e) &
           entry(library, "zip_strerror", f.zip_strerror, e);
    return l;
}

const Loaded& loaded() {
    // Initialised once, even with concurrent first callers. A failure is stored too, so loading is
    // not retried.
    static const Loaded l = load();
    return l;
}

} // namespace

const LibZip* loadLibZip(std::string& error) {
    const Loaded& l = loaded();
    if (!l.ok) {
        // Written only on failure; on success the caller's string keeps its content.
        error = l.error;
        return nullptr;
    }
    return &l.functions;
}

// Doesn't check ok, so call it only after loadLibZip has returned non-null.
const LibZip& libZip() { return loaded().functions; }

} // namespace QXZipNS
