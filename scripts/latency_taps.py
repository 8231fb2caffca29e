#!/usr/bin/env python3
"""Taps arrow keys on the X display in $DISPLAY through XTest at uneven moments, for measuring
the window's input latency: latency_taps.py SECONDS [DELAY]. It waits DELAY seconds (default 3)
for the game's window, presses Space once (the start), then taps Left or Right every 20-90 ms
for 5-120 ms each until SECONDS have passed. Needs libX11 and libXtst (Xvfb brings both)."""
import ctypes
import random
import sys
import time

x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_int, ctypes.c_ulong]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("latency_taps: cannot open the X display")
seconds = float(sys.argv[1])
time.sleep(float(sys.argv[2]) if len(sys.argv) > 2 else 3.0)
xtst.XTestFakeMotionEvent(display, -1, 100, 100, 0)  # over the window: it has the keys
x11.XFlush(display)
left, right, space = (x11.XKeysymToKeycode(display, k) for k in (0xFF51, 0xFF53, 0x20))
rng = random.Random(5)


def tap(code, hold):
    xtst.XTestFakeKeyEvent(display, code, 1, 0)
    x11.XFlush(display)
    time.sleep(hold)
    xtst.XTestFakeKeyEvent(display, code, 0, 0)
    x11.XFlush(display)


tap(space, 0.05)
taps, end = 1, time.time() + seconds
while time.time() < end:
    time.sleep(rng.uniform(0.02, 0.09))
    tap(rng.choice((left, right)), rng.uniform(0.005, 0.12))
    taps += 1
print(f"latency_taps: {taps} taps", file=sys.stderr)
