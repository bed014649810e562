#include "carrier-lab/LabSigning.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <fstream>
#include <system_error>
#include <vector>

#include "carrier-lab/LabTypes.h"

namespace lab {

namespace {

namespace fs = std::filesystem;

// THE CARRIER LAB'S TEST KEY. It is public on purpose, so that the lab and a program built from
// the default (lab) deployment agree on any fresh machine. It signs only what the lab serves; no
// real deployment may carry its public half.
constexpr std::string_view kLabTestKey =
    "-----BEGIN PRIVATE KEY-----\n"
    "MC4CAQAwBQYDK2VwBCIEIIe3lWNHs3SnMhCZP0skFxMXynu4Mj5SR390EYSNBbhR\n"
    "-----END PRIVATE KEY-----\n";

[[noreturn]] void Fail(const std::string& what) {
    throw LabError("signing key: " + what);
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

std::string Base64(std::string_view bytes) {
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                       reinterpret_cast<const unsigned char*>(bytes.data()),
                                       static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(std::max(length, 0)));
    return text;
}

struct LabSigning::Key {
    EVP_PKEY* pkey = nullptr;
    ~Key() { EVP_PKEY_free(pkey); }
};

LabSigning::LabSigning(std::unique_ptr<Key> key) : m_key(std::move(key)) {}
LabSigning::LabSigning(LabSigning&&) noexcept = default;
LabSigning& LabSigning::operator=(LabSigning&&) noexcept = default;
LabSigning::~LabSigning() = default;

fs::path LabSigning::SigningKeyFile(const fs::path& stateDir) {
    return stateDir / "signing-key.pem";
}

LabSigning LabSigning::LoadOrCreate(const fs::path& stateDir) {
    const fs::path file = SigningKeyFile(stateDir);
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        fs::create_directories(stateDir, ec);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << kLabTestKey;
        out.flush();
        if (!out)
            Fail("cannot write " + file.string());
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, ec);
    }
    const std::string pem = ReadFile(file);
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
    auto key = std::make_unique<Key>();
    key->pkey = bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr;
    if (key->pkey == nullptr)
        Fail("no private key in " + file.string());
    const int type = EVP_PKEY_id(key->pkey);
    if (type != EVP_PKEY_ED25519 && type != EVP_PKEY_EC)
        Fail(file.string() + " is neither an Ed25519 nor a P-256 key");
    return LabSigning(std::move(key));
}

std::string LabSigning::Sign(std::string_view bytes) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
    const EVP_MD* digest = EVP_PKEY_id(m_key->pkey) == EVP_PKEY_EC ? EVP_sha256() : nullptr;
    std::size_t size = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (!context || EVP_DigestSignInit(context.get(), nullptr, digest, nullptr, m_key->pkey) != 1 ||
        EVP_DigestSign(context.get(), nullptr, &size, data, bytes.size()) != 1) {
        Fail("cannot sign");
    }
    std::vector<unsigned char> signature(size);
    if (EVP_DigestSign(context.get(), signature.data(), &size, data, bytes.size()) != 1)
        Fail("cannot sign");
    return Base64({reinterpret_cast<const char*>(signature.data()), size});
}

std::string LabSigning::PublicKey() const {
    unsigned char* der = nullptr;
    const int size = i2d_PUBKEY(m_key->pkey, &der);
    if (size <= 0)
        Fail("cannot write the public key");
    std::string text = Base64({reinterpret_cast<const char*>(der), static_cast<std::size_t>(size)});
    OPENSSL_free(der);
    return text;
}

}  // namespace lab
