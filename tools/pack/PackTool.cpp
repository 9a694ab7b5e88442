/*
 * Encrypts a file into a signed one, or back, from the command line. run parses the arguments,
 * settles the key, then chains readFile, encrypt or decrypt, and writeFile, holding input and
 * result wholly in memory. The cipher itself is in the cocos2d functions; encrypt and decrypt add
 * the checks around it. A failing step returns false with a text in `error`, which run prints to
 * stderr.
 */
#include "PackTool.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CCCipher.h"

namespace pack {

static const char* kUsage =
    "usage: brightmoor-pack encrypt|decrypt (--key KEY | --key-file FILE) --sign SIGN IN OUT\n"
    "  encrypt  writes SIGN followed by the Corrected Block TEA ciphertext of IN\n"
    "  decrypt  writes the plaintext of a signed file\n";

bool readFile(const std::string& path, std::vector<unsigned char>& out, std::string& error) {
    out.clear();
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    unsigned char chunk[65536];
    size_t n;
    // fread returns 0 at the end of the file and on an error alike; ferror after the loop tells
    // them apart.
    while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0) {
        // Tested before the chunk is added, so `out` stays within kMaxInput.
        if (out.size() + n > kMaxInput) {
            error = path + " is too large (at most 4 GiB)";
            return false;
        }
        out.insert(out.end(), chunk, chunk + n);
    }
    if (std::ferror(f.get())) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

bool writeFile(const std::string& path, const std::vector<unsigned char>& data,
               std::string& error) {
    std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        error = "cannot create " + tmp + ": " + std::strerror(errno);
        return false;
    }
    // An empty vector may have a null data(), so fwrite is skipped for it and an empty file
    // results.
    bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // fclose writes out what is still buffered, so its result counts too; it stands first so that
    // the file is closed even after a short write.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        error = "cannot write " + path;
        return false;
    }
    return true;
}

static const unsigned char* bytes(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

bool encrypt(const std::vector<unsigned char>& plain, const std::string& key,
             const std::string& sign, std::vector<unsigned char>& out, std::string& error) {
    if (plain.empty()) {
        error = "the input is empty; an encrypted file holds at least one byte";
        return false;
    }
    // A file encrypted twice would need two decrypt runs to undo. Plaintext that merely happens to
    // start with the signature is refused as well.
    if (cocos2d::ccHasSignature(plain.data(), plain.size(), bytes(sign), sign.size())) {
        error = "the input already begins with the signature (encrypted already?)";
        return false;
    }
    if (!cocos2d::ccEncryptToSignedFile(plain.data(), plain.size(), bytes(key), key.size(),
                                        bytes(sign), sign.size(), out)) {
        error = "the input is too large";
        return false;
    }
    return true;
}

bool decrypt(const std::vector<unsigned char>& file, const std::string& key,
             const std::string& sign, std::vector<unsigned char>& out, std::string& error) {
    out.clear();
    // Must come first: the call below skips sign.size() bytes and subtracts that number from the
    // file size.
    if (!cocos2d::ccHasSignature(file.data(), file.size(), bytes(sign), sign.size())) {
        error = "the input does not begin with the signature";
        return false;
    }
    size_t length = 0;
    unsigned char* plain = cocos2d::ccDecryptPayload(
        file.data() + sign.size(), file.size() - sign.size(), bytes(key), key.size(), &length);
    if (!plain) {
        error = "the input does not decrypt (wrong key or damaged file)";
        return false;
    }
    out.assign(plain, plain + length);
    std::free(plain);
    return true;
}

int run(int argc, const char* const* argv) {
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string mode = argv[1];
    std::string key, sign, keyFile;
    bool haveKey = false, haveSign = false;
    std::vector<std::string> files;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        // The next argument is taken as the value even if it begins with dashes. An option in last
        // place has none and falls through to the incomplete-option message.
        if ((a == "--key" || a == "--key-file" || a == "--sign") && i + 1 < argc) {
            std::string v = argv[++i];
            if (a == "--key")
                key = v, haveKey = true;
            if (a == "--key-file")
                keyFile = v, haveKey = true;
            if (a == "--sign")
                sign = v, haveSign = true;
        } else if (a.compare(0, 2, "--") == 0) {
            std::fprintf(stderr, "brightmoor-pack: unknown or incomplete option %s\n%s", a.c_str(),
                         kUsage);
            return 2;
        } else {
            files.push_back(a);
        }
    }
    if ((mode != "encrypt" && mode != "decrypt") || !haveKey || !haveSign || files.size() != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string error;
    // The key file is loaded after parsing, so it replaces a --key given as well, whatever their
    // order.
    if (!keyFile.empty()) {
        std::vector<unsigned char> k;
        if (!readFile(keyFile, k, error)) {
            std::fprintf(stderr, "brightmoor-pack: %s\n", error.c_str());
            return 1;
        }
        key.assign(k.begin(), k.end());
        // Line breaks at the end do not belong to the key: a file with abc and a CR LF gives abc.
        // Trailing spaces are kept.
        while (!key.empty() && (key.back() == '\n' || key.back() == '\r'))
            key.pop_back();
    }
    if (key.empty() || sign.empty()) {
        std::fputs("brightmoor-pack: the key and the signature must not be empty\n", stderr);
        return 2;
    }
    std::vector<unsigned char> in, out;
    // The chain stops at the first failure, so `error` comes from the step that failed, and OUT is
    // not touched unless the conversion worked.
    bool ok = readFile(files[0], in, error) &&
              (mode == "encrypt" ? encrypt(in, key, sign, out, error)
                                 : decrypt(in, key, sign, out, error)) &&
              writeFile(files[1], out, error);
    if (!ok) {
        std::fprintf(stderr, "brightmoor-pack: %s: %s\n", files[0].c_str(), error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace pack
