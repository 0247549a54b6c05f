#pragma once

// OpenSSL's HKDF made to fail for the life of one object, as a provider that
// cannot derive makes it fail: a provider of this test's own offers an HKDF
// whose every derivation fails, and the default properties prefer it. Every
// other algorithm still comes from the default provider, so the key agreement
// before the derivation works as ever.

#include <openssl/core_dispatch.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

class FailingKdf {
public:
    FailingKdf()
        : m_default(OSSL_PROVIDER_load(nullptr, "default"))
    {
        // Added once for the process; a second add of the name is refused.
        (void)OSSL_PROVIDER_add_builtin(nullptr, providerName, init);
        m_failing = OSSL_PROVIDER_load(nullptr, providerName);
        EVP_set_default_properties(nullptr, "?provider=failing-kdf");
    }
    ~FailingKdf()
    {
        EVP_set_default_properties(nullptr, "");
        if (m_failing)
            OSSL_PROVIDER_unload(m_failing);
        if (m_default)
            OSSL_PROVIDER_unload(m_default);
    }
    FailingKdf(const FailingKdf&) = delete;
    FailingKdf& operator=(const FailingKdf&) = delete;

    bool loaded() const { return m_failing != nullptr; }

private:
    static constexpr const char* providerName = "failing-kdf";

    static void* newContext(void*)
    {
        static int context = 0;
        return &context;
    }
    static void freeContext(void*) {}
    static int noKey(void*, unsigned char*, size_t, const OSSL_PARAM[]) { return 0; }
    static int acceptParameters(void*, const OSSL_PARAM[]) { return 1; }
    static const OSSL_PARAM* noParameters(void*, void*)
    {
        static const OSSL_PARAM none[] = {OSSL_PARAM_END};
        return none;
    }

    static const OSSL_ALGORITHM* query(void*, int operation, int* noCache)
    {
        static const OSSL_DISPATCH hkdf[] = {
            {OSSL_FUNC_KDF_NEWCTX, reinterpret_cast<void (*)()>(newContext)},
            {OSSL_FUNC_KDF_FREECTX, reinterpret_cast<void (*)()>(freeContext)},
            {OSSL_FUNC_KDF_DERIVE, reinterpret_cast<void (*)()>(noKey)},
            {OSSL_FUNC_KDF_SET_CTX_PARAMS, reinterpret_cast<void (*)()>(acceptParameters)},
            {OSSL_FUNC_KDF_SETTABLE_CTX_PARAMS, reinterpret_cast<void (*)()>(noParameters)},
            {0, nullptr},
        };
        static const OSSL_ALGORITHM kdfs[] = {
            {"HKDF", "provider=failing-kdf", hkdf, nullptr},
            {nullptr, nullptr, nullptr, nullptr},
        };
        *noCache = 0;
        return operation == OSSL_OP_KDF ? kdfs : nullptr;
    }

    static int init(const OSSL_CORE_HANDLE*, const OSSL_DISPATCH*, const OSSL_DISPATCH** out, void** context)
    {
        static const OSSL_DISPATCH provider[] = {
            {OSSL_FUNC_PROVIDER_QUERY_OPERATION, reinterpret_cast<void (*)()>(query)},
            {0, nullptr},
        };
        *out = provider;
        *context = nullptr;
        return 1;
    }

    OSSL_PROVIDER* m_default;
    OSSL_PROVIDER* m_failing = nullptr;
};
