#!/usr/bin/env python3
"""Writes the render references of the reference-render test, from a given soravik-render.

usage: reference-renders.py RENDER_TOOL OUTPUT_TSV
    bit-identity references: every factory preset through the precision crossover at several
    block sizes and rates, each output reduced to a 64-bit FNV-1a hash of its interleaved 32-bit
    float samples.
usage: reference-renders.py --excerpts RENDER_TOOL CROSSOVER OUTPUT_TSV
    stored excerpts for a crossover whose faster form rounds differently: every factory preset at
    each rate (block 512; the output does not depend on the block size), EXCERPT_FRAMES stereo frames
    from each of EXCERPT_STARTS seconds, compared by the test within -120 dBFS.
"""
import concurrent.futures
import os
import struct
import subprocess
import sys
import tempfile

PRESETS = range(24)
CROSSOVERS = ("precision",)
EXCERPT_STARTS = (0.2, 0.45)
EXCERPT_FRAMES = 64
BLOCKS = (1, 64, 512, 4096)
RATES = (44100, 48000, 96000)
SECONDS = "0.5"


def fnv1a64(data):
    value = 0xCBF29CE484222325
    for byte in data:
        value ^= byte
        value = (value * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return value


def wav_samples(path):
    with open(path, "rb") as f:
        data = f.read()
    position = 12
    while position + 8 <= len(data):
        name, size = struct.unpack_from("<4sI", data, position)
        if name == b"data":
            return data[position + 8 : position + 8 + size]
        position += 8 + size + (size & 1)
    raise ValueError(path + ": no data chunk")


def render(tool, folder, preset, crossover, block, rate):
    output = os.path.join(folder, f"{preset}-{crossover}-{block}-{rate}.wav")
    subprocess.run([tool, "noise", output, "--quiet", "--preset", str(preset), "--crossover", crossover,
                    "--block", str(block), "--rate", str(rate), "--seconds", SECONDS],
                   check=True, stdout=subprocess.DEVNULL)
    digest = fnv1a64(wav_samples(output))
    os.remove(output)
    return f"{preset}\t{crossover}\t{block}\t{rate}\t{digest:016x}"


def excerpt(tool, folder, preset, crossover, rate):
    output = os.path.join(folder, f"{preset}-{crossover}-{rate}.wav")
    subprocess.run([tool, "noise", output, "--quiet", "--preset", str(preset), "--crossover", crossover,
                    "--block", "512", "--rate", str(rate), "--seconds", SECONDS],
                   check=True, stdout=subprocess.DEVNULL)
    data = wav_samples(output)
    os.remove(output)
    samples = struct.unpack(f"<{len(data) // 4}f", data)
    lines = []
    for start_seconds in EXCERPT_STARTS:
        start = round(start_seconds * rate)
        values = samples[2 * start : 2 * (start + EXCERPT_FRAMES)]
        lines.append(f"{preset}\t{rate}\t{start}\t" + " ".join(f"{v:.9g}" for v in values))
    return "\n".join(lines)


def main_excerpts(tool, crossover, table):
    cases = [(p, r) for p in PRESETS for r in RATES]
    with tempfile.TemporaryDirectory() as folder, concurrent.futures.ThreadPoolExecutor(6) as pool:
        lines = list(pool.map(lambda case: excerpt(tool, folder, case[0], crossover, case[1]), cases))
    with open(table, "w") as f:
        f.write(f"# preset\trate\tfirst frame\t{EXCERPT_FRAMES} interleaved stereo frames of the {crossover} "
                f"crossover's output (noise, {SECONDS} s, no host)\n")
        f.write("\n".join(lines) + "\n")


def main():
    if sys.argv[1] == "--excerpts":
        main_excerpts(sys.argv[2], sys.argv[3], sys.argv[4])
        return
    tool, table = sys.argv[1], sys.argv[2]
    cases = [(p, c, b, r) for p in PRESETS for c in CROSSOVERS for b in BLOCKS for r in RATES]
    with tempfile.TemporaryDirectory() as folder, concurrent.futures.ThreadPoolExecutor(6) as pool:
        lines = list(pool.map(lambda case: render(tool, folder, *case), cases))
    with open(table, "w") as f:
        f.write("# preset\tcrossover\tblock\trate\tfnv1a64 of the interleaved float output (noise, "
                + SECONDS + " s, no host)\n")
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
