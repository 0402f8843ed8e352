#!/usr/bin/env python3
"""Writes the stored excerpts of the reference-render test from a given soravik-render: every
factory preset through a crossover at each rate (block 512; the output does not depend on the block
size), EXCERPT_FRAMES stereo frames from each of EXCERPT_STARTS seconds, which the test compares with
its own renders within -120 dBFS. Render them with the build whose sound is the reference.

usage: reference-renders.py RENDER_TOOL CROSSOVER OUTPUT_TSV   (CROSSOVER: precision or legacy)
"""
import concurrent.futures
import os
import struct
import subprocess
import sys
import tempfile

PRESETS = range(24)
EXCERPT_STARTS = (0.2, 0.45)
EXCERPT_FRAMES = 64
RATES = (44100, 48000, 96000)
SECONDS = "0.5"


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
    main_excerpts(sys.argv[1], sys.argv[2], sys.argv[3])


if __name__ == "__main__":
    main()
