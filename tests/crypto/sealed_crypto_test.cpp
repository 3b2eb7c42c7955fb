// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The sealed format's libsodium layer: published vectors, Argon2id against
// libgcrypt's independent implementation, and what a failed check leaves.

#include "crypto/sealed_crypto.h"

#include <gtest/gtest.h>
// libgcrypt, the independent Argon2id, is not built for Windows; there the
// published vectors stand alone.
#ifndef _WIN32
#include <gcrypt.h>
#endif

#include <string>
#include <vector>

namespace lumenkeep {
namespace {

using Bytes = std::vector<uint8_t>;

// Reads two digits for each byte, so "5051" gives 0x50, 0x51. An odd last digit is dropped
// silently, and stoi throws on a pair it cannot read, so the input must be plain hex without
// spaces.
Bytes FromHex(const std::string& hex) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// Gives consecutive byte values from first on, wrapping after 0xFF: Counting(0x80, 32) runs from
// 0x80 to 0x9F.
Bytes Counting(uint8_t first, std::size_t size) {
  Bytes out(size);
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(first + i);
  return out;
}

// XChaCha20-Poly1305, test vector A.3.1 of the IRTF draft that defines it.
struct XChaChaVector {
  Bytes key = Counting(0x80, 32);
  Bytes nonce = Counting(0x40, 24);
  Bytes extra = FromHex("50515253c0c1c2c3c4c5c6c7");
  std::string plain =
      "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the future, sunscreen would "
      "be it.";
  // The ciphertext is as long as the plaintext, 114 bytes, and the 16 bytes of the tag follow it
  // on the last line: 130 bytes in all.
  Bytes sealed = FromHex(
      "bd6d179d3e83d43b9576579493c0e939572a1700252bfaccbed2902c21396cbb731c7f1b0b4aa6440bf3a82f4eda7e39ae64c6708c54c216"
      "cb96b72e1213b4522f8c9ba40db5d945b11b69b982c1bb9e3f3fac2bc369488f76b2383565d3fff921f9664c97637da9768812f615c68b13"
      "b52e"
      "c0875924c1c7987947deafd8780acf49");
};

TEST(SealedCrypto, SealsThePublishedVector) {
  const XChaChaVector v;
  // SealBytes gets no output size, so the caller must provide room for the plaintext and the tag.
  Bytes sealed(v.plain.size() + kSealedTagSize);
  SealBytes(v.key.data(), v.nonce.data(), v.extra.data(), v.extra.size(),
            reinterpret_cast<const uint8_t*>(v.plain.data()), v.plain.size(), sealed.data());
  EXPECT_EQ(sealed, v.sealed);

  // OpenBytes takes the sealed length with the tag but writes only the message, so this buffer is
  // shorter by kSealedTagSize.
  Bytes plain(v.plain.size());
  ASSERT_TRUE(OpenBytes(v.key.data(), v.nonce.data(), v.extra.data(), v.extra.size(), v.sealed.data(),
                        v.sealed.size(), plain.data()));
  EXPECT_EQ(std::string(plain.begin(), plain.end()), v.plain);
}

TEST(SealedCrypto, AnyChangedBitFailsAndLeavesNothingOfTheMessage) {
  const XChaChaVector v;
  Bytes plain(v.plain.size());
  auto opens = [&](const Bytes& key, const Bytes& nonce, const Bytes& extra, const Bytes& sealed) {
    // Filling with 0xEE before each call makes the zeros expected after a failure the work of that
    // call, not a remainder of the one before.
    plain.assign(plain.size(), 0xEE);
    const bool opened =
        OpenBytes(key.data(), nonce.data(), extra.data(), extra.size(), sealed.data(), sealed.size(), plain.data());
    if (!opened) {
      EXPECT_EQ(plain, Bytes(plain.size(), 0)) << "a failed check must not leave plaintext behind";
    }
    return opened;
  };
  // The unchanged input must open first; otherwise the failures below would prove nothing about
  // the changed bits.
  ASSERT_TRUE(opens(v.key, v.nonce, v.extra, v.sealed));
  // Flips each of the 1040 bits of the 130 sealed bytes in turn. Bit 10, for example, is bit 2 of
  // byte 1.
  for (std::size_t bit = 0; bit < 8 * v.sealed.size(); ++bit) {
    Bytes changed = v.sealed;
    changed[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    ASSERT_FALSE(opens(v.key, v.nonce, v.extra, changed)) << "ciphertext or tag bit " << bit;
  }
  for (const Bytes* input : {&v.key, &v.nonce, &v.extra}) {
    // A step of 7 still touches every byte, since it is less than 8, and it moves through the bit
    // positions: 0 and 7 fall in byte 0, 14 is bit 6 of byte 1. The 32-byte key takes 37 tries
    // instead of 256.
    for (std::size_t bit = 0; bit < 8 * input->size(); bit += 7) {
      Bytes key = v.key, nonce = v.nonce, extra = v.extra;
      // The address of the current input selects which copy is changed; the other two stay as
      // published, so a failure has one cause.
      Bytes& target = input == &v.key ? key : input == &v.nonce ? nonce : extra;
      target[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
      ASSERT_FALSE(opens(key, nonce, extra, v.sealed)) << "bit " << bit;
    }
  }
  // Too short to hold a tag.
  EXPECT_FALSE(OpenBytes(v.key.data(), v.nonce.data(), nullptr, 0, v.sealed.data(), kSealedTagSize - 1, plain.data()));
}

TEST(SealedCrypto, EmptyPlaintextStillCarriesATag) {
  const XChaChaVector v;
  uint8_t sealed[kSealedTagSize];
  // With no plaintext the output is the tag alone, so kSealedTagSize bytes are enough. Null
  // pointers are passed for the extra data and the plaintext, both with size 0.
  SealBytes(v.key.data(), v.nonce.data(), nullptr, 0, nullptr, 0, sealed);
  // An array cannot have zero elements; the one byte only provides a valid pointer.
  uint8_t none[1];
  EXPECT_TRUE(OpenBytes(v.key.data(), v.nonce.data(), nullptr, 0, sealed, sizeof sealed, none));
  // The tag must still be checked when there is no ciphertext for it to protect.
  sealed[0] ^= 1;
  EXPECT_FALSE(OpenBytes(v.key.data(), v.nonce.data(), nullptr, 0, sealed, sizeof sealed, none));
}

TEST(SealedCrypto, KeyStreamIsChaCha20) {
  // RFC 7539, appendix A.1, test vector 1: zero key, zero nonce, block 0.
  const Bytes expected = FromHex(
      "76b8e0ada0f13d90405d6ae55386bd28bdd219b8a08ded1aa836efcc8b770dc7"
      "da41597c5157488d7724e03fb8d84a376a43b8f41518a11cc387b669b2ee6586");
  const uint8_t key[kSealedKeySize] = {};
  // 64 bytes are one ChaCha20 block. KeyStream takes neither nonce nor counter, so a match shows
  // that it starts at block 0 under a zero nonce.
  Bytes stream(expected.size());
  KeyStream(key, stream.data(), stream.size());
  EXPECT_EQ(stream, expected);
}

// The first byte is the lowest: FF FF 07 is 0x07FFFF, and one more is 0x080000, stored as 00 00
// 08. A nonce of 24 FF bytes wraps to zero without any error.
TEST(SealedCrypto, NextNonceCountsLittleEndianWithCarry) {
  const struct {
    Bytes before, after;
  } cases[] = {
      {Bytes(24, 0), [] { Bytes b(24, 0); b[0] = 1; return b; }()},
      {[] { Bytes b(24, 0); b[0] = 0xFF; b[1] = 0xFF; b[2] = 7; return b; }(),
       [] { Bytes b(24, 0); b[2] = 8; return b; }()},
      {Bytes(24, 0xFF), Bytes(24, 0)},
  };
  for (const auto& c : cases) {
    Bytes nonce = c.before;
    NextNonce(nonce.data());
    EXPECT_EQ(nonce, c.after);
  }
}

#ifndef _WIN32
// libgcrypt's Argon2id: memory in KiB, one lane, no secret, no extra data.
Bytes GcryptArgon2id(const std::string& password, const Bytes& salt, const PasswordCost& cost, std::size_t size) {
  // libgcrypt expects this call before its other functions, as it initialises the library.
  gcry_check_version(nullptr);
  // The order is libgcrypt's: output length, passes, memory in KiB, lanes. PasswordCost counts
  // bytes, so 8192 becomes 8.
  const unsigned long params[4] = {static_cast<unsigned long>(size), static_cast<unsigned long>(cost.passes),
                                   static_cast<unsigned long>(cost.memoryBytes / 1024), 1};
  gcry_kdf_hd_t hd;
  Bytes out(size);
  if (gcry_kdf_open(&hd, GCRY_KDF_ARGON2, GCRY_KDF_ARGON2ID, params, 4, password.data(), password.size(),
                    salt.data(), salt.size(), nullptr, 0, nullptr, 0) != 0) {
    ADD_FAILURE() << "libgcrypt refused the parameters";
    // The zeroed result also makes the caller's comparison fail, so a refusal cannot pass for
    // agreement.
    return out;
  }
  EXPECT_EQ(gcry_kdf_compute(hd, nullptr), 0u);
  EXPECT_EQ(gcry_kdf_final(hd, out.size(), out.data()), 0u);
  gcry_kdf_close(hd);
  return out;
}

// A cost is written as passes, then bytes of memory; 8192 bytes is the least Argon2 takes with one
// lane. The binary password begins with a zero byte, so its length is given explicitly, and a
// derivation that stopped at the zero would disagree.
TEST(SealedCrypto, Argon2idAgreesWithLibgcrypt) {
  const struct {
    std::string password;
    PasswordCost cost;
    std::size_t size;
  } cases[] = {
      // (libgcrypt refuses an empty password; see the next test for that.)
      {"x", {1, 8192}, 64},
      {"correct horse battery staple", {1, 8192}, 64},
      {"correct horse battery staple", {3, 65536}, 64},
      {std::string("\x00\xff\x80 binary", 10), {2, 1 << 20}, 32},
      {std::string(200, 'p'), {1, 32768}, 16},
  };
  const Bytes salt = Counting(0xA0, kSealedSaltSize);
  for (const auto& c : cases) {
    Bytes key(c.size);
    ASSERT_TRUE(DerivePasswordKey(reinterpret_cast<const uint8_t*>(c.password.data()), c.password.size(),
                                  salt.data(), c.cost, key.data(), key.size()));
    EXPECT_EQ(key, GcryptArgon2id(c.password, salt, c.cost, c.size))
        << c.password.size() << "-byte password, " << c.cost.passes << " passes, " << c.cost.memoryBytes << " bytes";
  }
}
#endif

// A cheap cost keeps the repeated derivations fast. The nine-byte "password\0" must differ from
// "password", which shows that the length counts and not a terminating zero.
TEST(SealedCrypto, SaltAndEveryPasswordByteChangeTheKey) {
  const Bytes salt = Counting(0, kSealedSaltSize);
  const PasswordCost cheap{1, 8192};
  auto derive = [&](const std::string& password, const Bytes& s) {
    Bytes key(64);
    EXPECT_TRUE(DerivePasswordKey(reinterpret_cast<const uint8_t*>(password.data()), password.size(), s.data(),
                                  cheap, key.data(), key.size()));
    return key;
  };
  const Bytes base = derive("password", salt);
  Bytes otherSalt = salt;
  otherSalt[15] ^= 1;
  EXPECT_NE(derive("password", otherSalt), base);
  EXPECT_NE(derive("passwore", salt), base);
  EXPECT_NE(derive(std::string("password\0", 9), salt), base);
  EXPECT_EQ(derive("password", salt), base);
  // The empty password is a password like any other.
  EXPECT_NE(derive("", salt), derive(std::string(1, '\0'), salt));
  EXPECT_EQ(derive("", salt), derive("", salt));
}

// Each row breaks one limit and keeps the other values acceptable, so the refusal can be traced to
// that value.
TEST(SealedCrypto, CostOutsideTheAlgorithmsLimitsFailsWithAZeroedKey) {
  const Bytes salt(kSealedSaltSize, 1);
  const struct {
    PasswordCost cost;
    std::size_t size;
  } cases[] = {
      {{0, 8192}, 32},        // no pass at all
      {{1, 1024}, 32},        // below the smallest memory
      {{1, 8192}, 8},         // key shorter than the algorithm gives
  };
  for (const auto& c : cases) {
    // The 0xEE fill shows that the zeros expected below were written by the failed call.
    Bytes key(c.size, 0xEE);
    EXPECT_FALSE(DerivePasswordKey(reinterpret_cast<const uint8_t*>("pw"), 2, salt.data(), c.cost, key.data(),
                                   key.size()));
    EXPECT_EQ(key, Bytes(c.size, 0));
  }
}

TEST(SealedCrypto, RandomBytesDiffer) {
  Bytes a(32), b(32);
  RandomBytes(a.data(), a.size());
  RandomBytes(b.data(), b.size());
  EXPECT_NE(a, b);
  // The vectors start as zeros, so this catches a call that writes nothing to a; the comparison
  // before it catches a fixed output. Two random 32-byte values coincide with a chance of 1 in
  // 2^256.
  EXPECT_NE(a, Bytes(32, 0));
}

}  // namespace
}  // namespace lumenkeep
