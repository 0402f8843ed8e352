# Compares the gate envelopes of two renders: correlation at lag 0 and the best lag within 50 ms.
# Usage: compare-envelopes.py A.wav B.wav [OFFSET_IN_B]
import struct, sys, math

def read(path):
    data = open(path, 'rb').read()
    assert data[:4] == b'RIFF' and data[8:12] == b'WAVE'
    pos, fmt, frames = 12, None, None
    while pos < len(data):
        cid, size = data[pos:pos+4], struct.unpack('<I', data[pos+4:pos+8])[0]
        body = data[pos+8:pos+8+size]
        if cid == b'fmt ':
            tag, ch, rate, _, _, bits = struct.unpack('<HHIIHH', body[:16])
            if tag == 0xFFFE:
                tag = struct.unpack('<H', body[24:26])[0]
            fmt = (tag, ch, bits)
        elif cid == b'data':
            tag, ch, bits = fmt
            if tag == 3 and bits == 32:
                vals = struct.unpack('<%df' % (len(body) // 4), body)
            elif tag == 1 and bits == 16:
                vals = [v / 32768.0 for v in struct.unpack('<%dh' % (len(body) // 2), body)]
            else:
                raise SystemExit('format %r' % (fmt,))
            frames = [vals[i::ch] for i in range(ch)]
        pos += 8 + size + (size & 1)
    return frames

hop = 16
def env(frames, start=0, length=None):
    n = len(frames[0]) - start if length is None else length
    out = []
    for i in range(start, start + n - hop + 1, hop):
        e = 0.0
        for c in frames:
            for v in c[i:i+hop]:
                e += v * v
        out.append(math.sqrt(e))
    return out

def corr(a, b):
    n = min(len(a), len(b))
    a, b = a[:n], b[:n]
    ma, mb = sum(a) / n, sum(b) / n
    sab = sum((x - ma) * (y - mb) for x, y in zip(a, b))
    saa = sum((x - ma) ** 2 for x in a); sbb = sum((y - mb) ** 2 for y in b)
    return sab / math.sqrt(saa * sbb) if saa > 0 and sbb > 0 else 0.0

a = read(sys.argv[1]); b = read(sys.argv[2])
offset = int(sys.argv[3]) if len(sys.argv) > 3 else 0
length = min(len(a[0]), len(b[0]) - offset) - 4000
ea = env(a, 0, length)
best = (-2, 0)
for lag in range(-2400, 2401, hop):
    if offset + lag < 0: continue
    eb = env(b, offset + lag, length)
    c = corr(ea, eb)
    if c > best[0]: best = (c, lag)
print('correlation at lag 0: %.3f; best %.3f at lag %+d samples (B later by lag)' % (corr(ea, env(b, offset, length)), best[0], best[1]))
