// The ends of many lines found near a point without going through every line: a hash of the
// ends by squares of the join distance.
export interface Point3 {
  x: number;
  y: number;
  z: number;
}

export interface EndRef {
  line: number;
  /** 0 for the first point, else the last point's index. */
  index: number;
}

export class EndIndex {
  private readonly cells = new Map<string, { ref: EndRef; at: Point3 }[]>();

  constructor(
    ends: Iterable<{ ref: EndRef; at: Point3 }>,
    private readonly reach: number,
  ) {
    for (const end of ends) {
      const key = this.key(Math.floor(end.at.x / reach), Math.floor(end.at.y / reach));
      const list = this.cells.get(key);
      if (list) list.push(end);
      else this.cells.set(key, [end]);
    }
  }

  private key(cx: number, cy: number): string {
    return `${cx},${cy}`;
  }

  /** The ends within the reach of a point (in three dimensions), nearest first. */
  near(at: Point3): EndRef[] {
    const cx = Math.floor(at.x / this.reach);
    const cy = Math.floor(at.y / this.reach);
    const found: { ref: EndRef; d: number }[] = [];
    for (let dx = -1; dx <= 1; dx += 1) {
      for (let dy = -1; dy <= 1; dy += 1) {
        for (const end of this.cells.get(this.key(cx + dx, cy + dy)) ?? []) {
          const d = Math.hypot(end.at.x - at.x, end.at.y - at.y, end.at.z - at.z);
          if (d <= this.reach) found.push({ ref: end.ref, d });
        }
      }
    }
    return found.sort((a, b) => a.d - b.d).map((f) => f.ref);
  }
}

/** The first and last points of each line, indexed. */
export function lineEndIndex(lines: readonly { points: readonly Point3[] }[], reach: number): EndIndex {
  const ends: { ref: EndRef; at: Point3 }[] = [];
  lines.forEach((line, l) => {
    const n = line.points.length;
    if (n < 2) return;
    ends.push({ ref: { line: l, index: 0 }, at: line.points[0] as Point3 });
    ends.push({ ref: { line: l, index: n - 1 }, at: line.points[n - 1] as Point3 });
  });
  return new EndIndex(ends, reach);
}
