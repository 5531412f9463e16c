#include "qxcommon/QXModule.h"

#include <vector>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

namespace QXCommonNS {

namespace {

// The executable's search folders: its run path with $ORIGIN resolved, LD_LIBRARY_PATH and the
// system's. The library is opened by its full path, which also holds where a sanitizer's
// dlopen stands between the program and the loader (the caller's run path would be lost).
std::vector<std::string> executableSearchFolders() {
    std::vector<std::string> folders;
    void* self = ::dlopen(nullptr, RTLD_LAZY);
    if (!self) return folders;
    Dl_serinfo size{};
    if (::dlinfo(self, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size >= sizeof(Dl_serinfo)) {
        std::vector<unsigned char> buffer(size.dls_size);
        auto* info = reinterpret_cast<Dl_serinfo*>(buffer.data());
        *info = size;
        if (::dlinfo(self, RTLD_DI_SERINFO, info) == 0)
            for (unsigned i = 0; i < info->dls_cnt; ++i)
                if (const char* name = info->dls_serpath[i].dls_name; name && *name) folders.emplace_back(name);
    }
    ::dlclose(self);
    return folders;
}

// The folder of the library (or executable) whose code holds address.
std::string folderOf(const void* address) {
    Dl_info info{};
    if (!address || ::dladdr(address, &info) == 0 || !info.dli_fname) return {};
    const std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

void* openModule(const char* fileName, const void* beside, std::string& error) {
    std::vector<std::string> folders = executableSearchFolders();
    if (std::string own = folderOf(beside); !own.empty()) folders.push_back(std::move(own));
    error = std::string(fileName) + ": not found";
    for (const std::string& folder : folders) {
        const std::string path = folder + '/' + fileName;
        if (::access(path.c_str(), R_OK) != 0) continue;
        if (void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
        const char* why = ::dlerror();
        error = why ? why : path + ": cannot be loaded";
    }
    return nullptr;
}

std::optional<std::string> loadedFileOf(const void* address) {
    Dl_info info{};
    link_map* loaded = nullptr;
    if (::dladdr1(address, &info, reinterpret_cast<void**>(&loaded), RTLD_DL_LINKMAP) == 0 || !loaded || !loaded->l_name)
        return std::nullopt;
    return std::string(loaded->l_name);
}

void* openSystemLibrary(const char* soname, std::string& error) {
    if (void* library = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL)) return library;
    const char* why = ::dlerror();
    error = std::string(soname) + " cannot be loaded: " + (why ? why : "unknown reason");
    return nullptr;
}

void* moduleEntry(void* module, const char* name, std::string& error) {
    ::dlerror();
    void* entry = ::dlsym(module, name);
    if (!entry) {
        const char* why = ::dlerror();
        error = why ? why : std::string(name) + ": not found";
    }
    return entry;
}

} // namespace QXCommonNS
