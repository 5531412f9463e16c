// libzip's functions, from the library opened when the first archive is opened or created: a
// process that never reads or writes a package does not load libzip and what it pulls in
// (OpenSSL's libcrypto among them).
#pragma once

#include <string>

#include <zip.h>

namespace QXZipNS {

struct LibZip {
    decltype(&::zip_close) zip_close;
    decltype(&::zip_discard) zip_discard;
    decltype(&::zip_error_code_system) zip_error_code_system;
    decltype(&::zip_error_fini) zip_error_fini;
    decltype(&::zip_error_init_with_code) zip_error_init_with_code;
    decltype(&::zip_error_strerror) zip_error_strerror;
    decltype(&::zip_error_system_type) zip_error_system_type;
    decltype(&::zip_fclose) zip_fclose;
    decltype(&::zip_file_add) zip_file_add;
    decltype(&::zip_file_get_error) zip_file_get_error;
    decltype(&::zip_fopen_index) zip_fopen_index;
    decltype(&::zip_fread) zip_fread;
    decltype(&::zip_get_error) zip_get_error;
    decltype(&::zip_get_num_entries) zip_get_num_entries;
    decltype(&::zip_name_locate) zip_name_locate;
    decltype(&::zip_open) zip_open;
    decltype(&::zip_source_buffer) zip_source_buffer;
    decltype(&::zip_source_file) zip_source_file;
    decltype(&::zip_source_free) zip_source_free;
    decltype(&::zip_stat_index) zip_stat_index;
    decltype(&::zip_stat_init) zip_stat_init;
    decltype(&::zip_strerror) zip_strerror;
};

// libzip, loaded on the first call; null when it cannot be loaded, with the reason in error.
const LibZip* loadLibZip(std::string& error);

// libzip once loadLibZip has answered it (every archive open or being written has).
const LibZip& libZip();

} // namespace QXZipNS
