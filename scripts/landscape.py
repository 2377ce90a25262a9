#!/usr/bin/env python3
"""Writes a landscape as a binary PPM on stdout: sky and sun, ridges fading into haze, a lake
that mirrors them, a shore of pines. A picture with detail at every scale for screenshots and
trials, made here rather than taken from anywhere. Usage: landscape.py [WIDTH HEIGHT]."""
import math
import random
import sys

W, H = (int(sys.argv[1]), int(sys.argv[2])) if len(sys.argv) == 3 else (2400, 1600)
rng = random.Random(7)
WATER = int(H * 0.69)
SHORE = int(H * 0.86)


def ridge(base, rough, steps=10):
    """Heights for every column, by midpoint displacement."""
    points = [base + rng.uniform(-rough, rough) for _ in range(2)]
    for _ in range(steps):
        nxt = []
        for a, b in zip(points, points[1:]):
            nxt += [a, (a + b) / 2 + rng.uniform(-rough, rough)]
        points = nxt + [points[-1]]
        rough *= 0.56
    n = len(points) - 1
    return [points[min(n, x * n // W)] for x in range(W)]


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


HAZE = (236, 206, 178)
layers = [(0.36, 0.17, (150, 150, 190), 0.55), (0.45, 0.12, (104, 116, 156), 0.35),
          (0.54, 0.09, (70, 88, 112), 0.2), (0.62, 0.06, (44, 72, 62), 0.08)]
ridges = [(ridge(H * base, H * rough), colour, haze) for base, rough, colour, haze in layers]
clouds = [(rng.uniform(0, W), rng.uniform(0.04, 0.3) * H, rng.uniform(0.06, 0.18) * W, rng.uniform(0.008, 0.02) * H)
          for _ in range(16)]
sun_x, sun_y, sun_r = W * 0.7, H * 0.22, H * 0.04


def land(x, y):
    """The colour of the scene above the water at (x, y)."""
    for heights, colour, haze in reversed(ridges):
        if y >= heights[x]:
            depth = min(1.0, (y - heights[x]) / (H * 0.25))
            shade = mix(colour, HAZE, haze * (1 - depth))
            if haze > 0.3 and y - heights[x] < H * 0.006:
                shade = mix(shade, (245, 245, 250), 0.6)  # snow along the far crests
            return mix(shade, (0, 0, 0), 0.25 * depth)
    t = y / (H * 0.62)
    sky = mix((58, 104, 178), HAZE, min(1.0, t ** 1.4))
    d = math.hypot(x - sun_x, y - sun_y)
    glow = max(0.0, 1 - d / (H * 0.45)) ** 2.2
    sky = mix(sky, (255, 236, 190), glow)
    if d < sun_r:
        sky = (255, 250, 232)
    for cx, cy, rx, ry in clouds:
        e = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2
        if e < 1:
            sky = mix(sky, (255, 248, 240), 0.55 * (1 - e))
    return sky


pixels = bytearray(W * H * 3)
for y in range(H):
    row = y * W * 3
    for x in range(W):
        if y < WATER:
            c = land(x, y)
        elif y < SHORE:
            ripple = int(6 * math.sin(y * 0.9 + x * 0.013) * (y - WATER) / (SHORE - WATER))
            mirror = max(0, 2 * WATER - y - 2)
            c = mix(land(min(W - 1, max(0, x + ripple)), mirror), (30, 80, 105), 0.45)
        else:
            c = (38, 62, 40)
        n = rng.uniform(-5, 5)
        i = row + 3 * x
        pixels[i:i + 3] = bytes(max(0, min(255, int(v + n))) for v in c)


def tree(x, ground, height):
    half = height * 0.22
    shade = (rng.randint(18, 30), rng.randint(44, 64), rng.randint(26, 38))
    for y in range(max(0, int(ground - height)), min(H, int(ground))):
        w = half * (y - (ground - height)) / height
        for xx in range(max(0, int(x - w)), min(W, int(x + w) + 1)):
            light = 1.25 if xx < x else 1.0  # the sun's side
            i = (y * W + xx) * 3
            pixels[i:i + 3] = bytes(min(255, int(v * light)) for v in shade)


for _ in range(int(W / 26)):
    tree(rng.uniform(0, W), SHORE + rng.uniform(0.02, 0.12) * H, rng.uniform(0.05, 0.14) * H)

sys.stdout.buffer.write(b"P6 %d %d 255\n" % (W, H))
sys.stdout.buffer.write(pixels)
