"""The server's RSA key: made here (primes found with Miller-Rabin over `secrets`) or read from
the C++ header of the test key. Raw RSA without padding, as the client's login block uses it.
No part of a key is ever written to the log; the public part goes to the info file only.
"""

import math
import re
import secrets

PUBLIC_EXPONENT = 65537
MILLER_RABIN_ROUNDS = 40
# a 1024-bit key takes a few hundred candidates per prime; far more means something is wrong
MAX_CANDIDATES = 100000

_SMALL_PRIMES = [p for p in range(3, 2000, 2) if all(p % d for d in range(3, int(p**0.5) + 1, 2))]


class RsaError(ValueError):
    """A key that cannot be made, read or used."""


class RsaKey:
    def __init__(self, n, e, d):
        self.n = n
        self.e = e
        self._d = d

    @property
    def size(self):
        """The block size in bytes, as the client's rsaGetSize counts it."""
        return (self.n.bit_length() + 7) // 8

    def public(self):
        return self.n, self.e

    def encrypt(self, block):
        """c = m^e mod n over one block (what a client does)."""
        return self._apply(block, self.e)

    def decrypt(self, block):
        """m = c^d mod n over one block."""
        return self._apply(block, self._d)

    def _apply(self, block, exponent):
        if len(block) != self.size:
            raise RsaError(f"an RSA block is {self.size} bytes, not {len(block)}")
        value = int.from_bytes(block, "big")
        if value >= self.n:
            raise RsaError("RSA block is not below the modulus")
        return pow(value, exponent, self.n).to_bytes(self.size, "big")

    def __repr__(self):
        return f"RsaKey({self.n.bit_length()} bits)"


def is_probable_prime(n, rounds=MILLER_RABIN_ROUNDS):
    if n < 2:
        return False
    for p in [2] + _SMALL_PRIMES:
        if n % p == 0:
            return n == p
    d, s = n - 1, 0
    while d % 2 == 0:
        d //= 2
        s += 1
    for _ in range(rounds):
        a = 2 + secrets.randbelow(n - 3)
        x = pow(a, d, n)
        if x in (1, n - 1):
            continue
        for _ in range(s - 1):
            x = pow(x, 2, n)
            if x == n - 1:
                break
        else:
            return False
    return True


def _prime(bits, e):
    """A prime of exactly bits bits whose top two bits are set (so two make a 2*bits modulus)
    and for which p - 1 is prime to e."""
    for _ in range(MAX_CANDIDATES):
        candidate = secrets.randbits(bits) | (3 << (bits - 2)) | 1
        if math.gcd(candidate - 1, e) == 1 and is_probable_prime(candidate):
            return candidate
    raise RsaError(f"no {bits}-bit prime found in {MAX_CANDIDATES} candidates")


def generate(bits=1024, e=PUBLIC_EXPONENT):
    if bits < 64 or bits % 2:
        raise RsaError(f"a key of {bits} bits is not made here")
    p = _prime(bits // 2, e)
    q = _prime(bits // 2, e)
    while q == p:
        q = _prime(bits // 2, e)
    d = pow(e, -1, math.lcm(p - 1, q - 1))
    return RsaKey(p * q, e, d)


def _call_numbers(text, function):
    """The decimal numbers of a call such as function("123" "456", "7"): each argument is the
    concatenation of its string literals."""
    match = re.search(re.escape(function) + r"\s*\(([^;]*?)\)\s*;", text)
    if not match:
        raise RsaError(f"no call of {function} in the key file")
    numbers = []
    for argument in match.group(1).split(","):
        digits = "".join(re.findall(r'"([0-9]*)"', argument))
        if not digits:
            raise RsaError(f"an argument of {function} is not a decimal number")
        numbers.append(int(digits))
    return numbers


def load_header(path):
    """The key of a C++ header that calls rsaSetPublicKey(n, e) and rsaSetPrivateKey(p, q, d)."""
    with open(path, encoding="utf-8") as file:
        text = file.read()
    public = _call_numbers(text, "rsaSetPublicKey")
    private = _call_numbers(text, "rsaSetPrivateKey")
    if len(public) != 2 or len(private) != 3:
        raise RsaError("the key file needs n, e and p, q, d")
    (n, e), (p, q, d) = public, private
    if p * q != n or pow(pow(2, e, n), d, n) != 2:
        raise RsaError("the key file's parts do not make one key")
    return RsaKey(n, e, d)
