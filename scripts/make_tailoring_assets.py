#!/usr/bin/env python3
"""Draws the tailoring pictures: garment-part choices and the body figures.

assets/images/clothes_parts/{dark,light}/<part>/<n>.svg and
assets/images/models/{male,female}_{dark,light}.svg. Simple line drawings,
each choice a variation of its part, numbered in a corner. The program reads
them as PNG: render each at 160 x 160 with any SVG renderer (QSvgRenderer
was used) and keep only the PNG files.
"""
import math
import os

ROOT = os.path.join(os.path.dirname(__file__), '..', 'assets', 'images')
COUNTS = [18, 8, 10, 11]


def svg(body, stroke):
    return ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100" fill="none" '
            f'stroke="{stroke}" stroke-width="3" stroke-linecap="round" stroke-linejoin="round">{body}</svg>\n')


def number(n, stroke):
    return f'<text x="92" y="96" font-size="14" text-anchor="end" fill="{stroke}" stroke="none" font-family="sans-serif">{n + 1}</text>'


def collar(n):
    depth = 20 + (n % 6) * 6
    width = 24 + (n // 6) * 8
    band = n % 3
    d = f'<path d="M{50 - width} 25 Q50 {25 + depth} {50 + width} 25"/>'
    d += f'<path d="M{50 - width - 10} 20 L{50 - width} 25 M{50 + width + 10} 20 L{50 + width} 25"/>'
    if band >= 1:
        d += f'<path d="M{50 - width} 32 Q50 {32 + depth} {50 + width} 32"/>'
    if band == 2:
        d += f'<path d="M50 {25 + depth // 2} L50 {45 + depth}"/>'
    return d


def pocket(n):
    w = 40 + (n % 4) * 6
    d = f'<rect x="{50 - w / 2}" y="30" width="{w}" height="45" rx="{(n % 2) * 8}"/>'
    if n >= 4:
        d += f'<path d="M{50 - w / 2} 42 L50 {48 + (n % 3) * 4} L{50 + w / 2} 42"/>'
    return d


def sleeve(n):
    cuff = 10 + (n % 5) * 4
    d = '<path d="M20 15 L40 85 L70 85 L80 15"/>'
    d += f'<rect x="38" y="{85 - cuff}" width="34" height="{cuff}" rx="{(n // 5) * 5}"/>'
    return d


def jezo(n):
    buttons = 1 + n % 6
    length = 40 + (n // 6) * 20
    d = f'<rect x="40" y="15" width="20" height="{length}" rx="3"/>'
    for i in range(buttons):
        y = 20 + (length - 10) * (i + 0.5) / buttons
        d += f'<circle cx="50" cy="{y:.1f}" r="2.5"/>'
    return d


def figure(male):
    d = '<circle cx="50" cy="12" r="8"/>'
    if male:
        d += '<path d="M34 24 L66 24 L72 96 L28 96 Z"/><path d="M34 24 L18 60 M66 24 L82 60"/>'
    else:
        d += '<path d="M36 24 L64 24 L58 52 L76 96 L24 96 L42 52 Z"/><path d="M36 24 L20 58 M64 24 L80 58"/>'
    return d


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w') as f:
        f.write(text)


for variant, stroke in (('dark', '#111111'), ('light', '#F2F2F2')):
    for part, count in enumerate(COUNTS):
        draw = [collar, pocket, sleeve, jezo][part]
        for n in range(count):
            write(os.path.join(ROOT, 'clothes_parts', variant, str(part), f'{n}.svg'),
                  svg(draw(n) + number(n, stroke), stroke))
    for male in (True, False):
        name = ('male' if male else 'female') + '_' + variant + '.svg'
        body = svg(figure(male), stroke).replace('viewBox="0 0 100 100"', 'viewBox="0 0 100 100" preserveAspectRatio="xMidYMid meet"')
        write(os.path.join(ROOT, 'models', name), body)
