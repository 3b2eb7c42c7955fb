#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 The Lumenkeep developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Computes the known answers of sealed_layout_test.cpp from the written-down
layout alone, without the engine's code: libsodium is called directly (through
ctypes) for Argon2id, XChaCha20-Poly1305 and ChaCha20, and everything else --
salt parities, the kept-back samples, the Feistel permutation, the payload,
LSB matching -- is done here.

    /usr/bin/python3 tests/engine/sealed_known_answers.py
"""
import ctypes
import hashlib

sodium = ctypes.CDLL("libsodium.so.23")
assert sodium.sodium_init() >= 0

# The test's fixed inputs.
COUNT = 1000
COVER = bytearray((i * 37 + 11) % 256 for i in range(COUNT))
PASSWORD = b"kat password"
MESSAGE = b"sealed known answer"
VERSION, PASSES, MEMORY = 1, 1, 8192


def scripted_random(offset, size):
    return bytes((i * 29 + 7) % 256 for i in range(offset, offset + size))


def argon2id(password, salt, size):
    out = ctypes.create_string_buffer(size)
    assert sodium.crypto_pwhash(out, ctypes.c_ulonglong(size), password, ctypes.c_ulonglong(len(password)), salt,
                                ctypes.c_ulonglong(PASSES), ctypes.c_size_t(MEMORY),
                                ctypes.c_int(2)) == 0  # ALG_ARGON2ID13
    return out.raw


def seal(key, nonce, extra, plain):
    out = ctypes.create_string_buffer(len(plain) + 16)
    outlen = ctypes.c_ulonglong()
    sodium.crypto_aead_xchacha20poly1305_ietf_encrypt(out, ctypes.byref(outlen), plain, ctypes.c_ulonglong(len(plain)),
                                                      extra, ctypes.c_ulonglong(len(extra)), None, nonce, key)
    return out.raw


def chacha20(key, size):
    out = ctypes.create_string_buffer(size)
    sodium.crypto_stream_chacha20(out, ctypes.c_ulonglong(size), bytes(8), key)
    return out.raw


def next_nonce(nonce):
    return (int.from_bytes(nonce, "little") + 1).to_bytes(24, "little")


def padme(length, capacity):
    stored = max(length, 32)
    e = stored.bit_length() - 1
    s = e.bit_length()
    mask = (1 << (e - s)) - 1
    return min((stored + mask) & ~mask, capacity)


class Permutation:
    """Feistel network over a rows x columns grid, eight rounds of modular
    addition with random tables, cycle walking back below size."""

    def __init__(self, key, size):
        rows = 1
        while rows * rows < size:
            rows += 1
        columns = (size + rows - 1) // rows
        self.size, self.rows, self.columns = size, rows, columns
        stream = chacha20(key, 8 * 4 * (rows + columns))
        self.tables, at = [], 0
        for r in range(8):
            entries, modulus = (columns, rows) if r % 2 == 0 else (rows, columns)
            self.tables.append([int.from_bytes(stream[8 * (at + i):8 * (at + i) + 8], "little") % modulus
                                for i in range(entries)])
            at += entries

    def shuffle(self, v):
        row, column = divmod(v, self.columns)
        for r in range(0, 8, 2):
            row = (row + self.tables[r][column]) % self.rows
            column = (column + self.tables[r + 1][row]) % self.columns
        return row * self.columns + column

    def __call__(self, index):
        v = self.shuffle(index)
        while v >= self.size:
            v = self.shuffle(v)
        return v


def bit(data, i):
    return (data[i // 8] >> (i % 8)) & 1


def match(samples, s, b, up):
    if samples[s] & 1 == b:
        return
    if samples[s] == 0:
        up = 1
    elif samples[s] == 255:
        up = 0
    samples[s] += 1 if up else -1


capacity = (COUNT - 128) // 8 - 64
stored = padme(len(MESSAGE), capacity)
salt = scripted_random(0, 16)
keys = argon2id(PASSWORD, salt, 96)
extra = b"lumenkeep sealed" + bytes([VERSION]) + PASSES.to_bytes(8, "little") + MEMORY.to_bytes(8, "little") + salt
nonce = scripted_random(16, 24)
lengths = len(MESSAGE).to_bytes(4, "little") + stored.to_bytes(4, "little")
payload = nonce + seal(keys[:32], nonce, extra, lengths) + \
    seal(keys[:32], next_nonce(nonce), extra, MESSAGE + bytes(stored - len(MESSAGE)))
payload_bits = 8 * len(payload)
directions = scripted_random(40, (payload_bits + 128 + 7) // 8)


def group_size(k):
    return COUNT // 128 + (1 if k < COUNT % 128 else 0)


balance = chacha20(keys[64:96], 8 * 128)
kept_back = [int.from_bytes(balance[8 * k:8 * k + 8], "little") % group_size(k) for k in range(128)]


def sample_of(v):
    k, u = v % 128, v // 128
    return k + 128 * (u + (1 if u >= kept_back[k] else 0))


def parity(samples, k):
    return sum(samples[s] & 1 for s in range(k, COUNT, 128)) % 2


samples = bytearray(COVER)
positions = Permutation(keys[32:64], COUNT - 128)
for j in range(payload_bits):
    match(samples, sample_of(positions(j)), bit(payload, j), bit(directions, j))
for k in range(128):
    s = k + 128 * kept_back[k]
    match(samples, s, (samples[s] & 1) ^ parity(samples, k) ^ bit(salt, k), bit(directions, payload_bits + k))
assert all(parity(samples, k) == bit(salt, k) for k in range(128))

print("capacity", capacity, "stored", stored)
print("keys    ", keys.hex())
print("payload ", payload.hex())
print("kept back ", [k + 128 * kept_back[k] for k in range(8)], "...")
print("positions of bits 0..15", [sample_of(positions(j)) for j in range(16)])
print("changed samples", sum(a != b for a, b in zip(samples, COVER)))
print("samples sha256", hashlib.sha256(samples).hexdigest())
