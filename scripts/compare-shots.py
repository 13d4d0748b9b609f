#!/usr/bin/env python3
"""Compares two screenshots of the same size pixel by pixel.

    scripts/compare-shots.py BEFORE.png AFTER.png [DIFF.png]

Prints how many pixels differ, the largest difference of one colour channel, a histogram of
the differences and the bounding box of each region of changed pixels (8-connected, merged
into boxes). With DIFF.png it also writes a picture of the differences, amplified 32 times
over a black background, to see where they are. Needs ffmpeg (decodes the PNGs to raw RGB).
"""
import subprocess
import sys


def load(path):
    probe = subprocess.run(
        ["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
         "stream=width,height", "-of", "csv=p=0", path],
        check=True, capture_output=True, text=True).stdout.strip().split(",")
    width, height = int(probe[0]), int(probe[1])
    raw = subprocess.run(
        ["ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
        check=True, capture_output=True).stdout
    return width, height, raw


def boxes(changed, width, height, gap=4):
    """Bounding boxes of groups of changed pixels closer than `gap` to each other."""
    cell = {}
    for index in changed:
        y, x = divmod(index, width)
        cell.setdefault((x // gap, y // gap), []).append((x, y))
    seen, result = set(), []
    for start in cell:
        if start in seen:
            continue
        stack, box = [start], [width, height, -1, -1]
        seen.add(start)
        while stack:
            cx, cy = stack.pop()
            for x, y in cell[(cx, cy)]:
                box = [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)]
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    n = (cx + dx, cy + dy)
                    if n in cell and n not in seen:
                        seen.add(n)
                        stack.append(n)
        result.append(box)
    return sorted(result, key=lambda b: (b[1], b[0]))


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    w1, h1, a = load(sys.argv[1])
    w2, h2, b = load(sys.argv[2])
    if (w1, h1) != (w2, h2):
        sys.exit(f"sizes differ: {w1}x{h1} and {w2}x{h2}")
    histogram = {}
    changed = []
    diff = bytearray(len(a))
    for i in range(0, len(a), 3):
        d = max(abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2]))
        if d:
            changed.append(i // 3)
            histogram[d] = histogram.get(d, 0) + 1
            for c in range(3):
                diff[i + c] = min(255, abs(a[i + c] - b[i + c]) * 32)
    print(f"{w1}x{h1}: {len(changed)} of {w1 * h1} pixels differ"
          + (f", largest channel difference {max(histogram)}" if histogram else ""))
    if histogram:
        print("  difference: pixels  " + "  ".join(
            f"{d}: {n}" for d, n in sorted(histogram.items())))
        for box in boxes(changed, w1, h1):
            x0, y0, x1, y1 = box
            print(f"  region {x0},{y0} {x1 - x0 + 1}x{y1 - y0 + 1}")
    if len(sys.argv) > 3:
        subprocess.run(
            ["ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s",
             f"{w1}x{h1}", "-i", "-", sys.argv[3]], input=bytes(diff), check=True)


if __name__ == "__main__":
    main()
