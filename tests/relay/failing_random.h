#pragma once

// OpenSSL's secure generator made to fail for the life of one object, as a
// starved or broken entropy source makes it fail: every draw answers 0.

#include <openssl/rand.h>

// The generator's method table is the one way to make it fail, and OpenSSL 3
// keeps it only as deprecated; the header may have come in before any
// definition here could silence that (files are compiled in batches).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

class FailingRandom {
public:
    FailingRandom() : m_former(RAND_get_rand_method()) { RAND_set_rand_method(&failing); }
    ~FailingRandom() { RAND_set_rand_method(m_former); }
    FailingRandom(const FailingRandom&) = delete;
    FailingRandom& operator=(const FailingRandom&) = delete;

private:
    static int noBytes(unsigned char*, int) { return 0; }
    static int noStatus() { return 0; }

    static inline const RAND_METHOD failing{
        .seed = nullptr, .bytes = noBytes, .cleanup = nullptr, .add = nullptr, .pseudorand = noBytes,
        .status = noStatus};
    const RAND_METHOD* m_former;
};

#pragma GCC diagnostic pop
