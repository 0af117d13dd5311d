import { LineCurve3, OrthographicCamera, PerspectiveCamera, Vector3 } from 'three';
import { describe, expect, it } from 'vitest';

import { flexMinRadius } from './flexRadius';
import {
  catalogueCurve,
  drawnCurve,
  measuringCurve,
  networkPose,
  portPose,
  toPlan,
  trackPathCurve,
  trackPolylines,
  vehicleRotation,
  worldPerPixel,
  type PlacedTrack,
  type ViewCatalogue,
} from './geometry';
import { gaugeRatio, layoutScales, minFlexRadiusMetres, minFlexRadiusMm, trackProfile } from './scene';
import { divergingPaths, turnoutPathRadius } from './turnouts';

// Piece 1: a 200 mm straight. Piece 2: a 90° curve of radius 360. Piece 3: a turnout with a
// straight and a 30° branch of radius 400. Piece 4: a symmetric Y. Piece 5: two ports that
// coincide. Piece 6: a crossing whose fourth port no path touches.
const R = 360;
const catalogue: ViewCatalogue = {
  definitions: {
    1: { id: 1, track_type: 'Fixed', ports: [11, 12], paths: [1] },
    2: { id: 2, track_type: 'Fixed', ports: [21, 22], paths: [1] },
    3: { id: 3, track_type: 'Turnout', ports: [31, 32, 33], paths: [1, 2] },
    4: { id: 4, track_type: 'Turnout', ports: [41, 42, 43], paths: [1, 2] },
    5: { id: 5, track_type: 'Fixed', ports: [51, 52], paths: [1] },
    6: { id: 6, track_type: 'Fixed', ports: [61, 62, 63, 64], paths: [1] },
  },
  ports: {
    11: { position: { x: 0, y: 0 }, rotation: 180 },
    12: { position: { x: 200, y: 0 }, rotation: 0 },
    21: { position: { x: 0, y: 0 }, rotation: 180 },
    22: { position: { x: R, y: R }, rotation: 90 },
    31: { position: { x: 0, y: 0 }, rotation: 180 },
    32: { position: { x: 200, y: 0 }, rotation: 0 },
    33: { position: { x: 400 * Math.sin(Math.PI / 6), y: 400 * (1 - Math.cos(Math.PI / 6)) }, rotation: 30 },
    41: { position: { x: 0, y: 0 }, rotation: 180 },
    42: { position: { x: 200, y: 30 }, rotation: 15 },
    43: { position: { x: 200, y: -30 }, rotation: -15 },
    51: { position: { x: 10, y: 10 }, rotation: 180 },
    52: { position: { x: 10.5, y: 10 }, rotation: 0 },
    61: { position: { x: 0, y: 0 }, rotation: 180 },
    62: { position: { x: 200, y: 0 }, rotation: 0 },
    63: { position: { x: 100, y: -50 }, rotation: 270 },
    64: { position: { x: 100, y: 50 }, rotation: 90 },
  },
  paths: {
    '1_1': { id: 1, from_port: 11, to_port: 12, length: 200 },
    '2_1': { id: 1, from_port: 21, to_port: 22, length: (Math.PI * R) / 2 },
    '3_1': { id: 1, from_port: 31, to_port: 32, length: 200 },
    '3_2': { id: 2, from_port: 31, to_port: 33, length: (400 * Math.PI) / 6 },
    '4_1': { id: 1, from_port: 41, to_port: 42, length: 202 },
    '4_2': { id: 2, from_port: 41, to_port: 43, length: 202 },
    '5_1': { id: 1, from_port: 51, to_port: 52, length: 0.5 },
    '6_1': { id: 1, from_port: 61, to_port: 62, length: 200 },
  },
};

const placed = (definition: number, extra: Partial<PlacedTrack> = {}): PlacedTrack => ({
  id: definition,
  definition,
  position: { x: 0, y: 0 },
  rotation: 0,
  ...extra,
});

const path = (key: string) => catalogue.paths?.[key] as NonNullable<ViewCatalogue['paths']>[string];

describe('curves of catalogue paths', () => {
  it('draws a straight piece as an exact segment', () => {
    const from = catalogue.ports?.[11];
    const to = catalogue.ports?.[12];
    expect(from && to && catalogueCurve(from, to)).toBeInstanceOf(LineCurve3);
  });

  it('keeps a 90° arc within 0.03 % of its radius', () => {
    const curve = trackPathCurve(path('2_1'), catalogue.ports);
    expect(curve).not.toBeNull();
    const centre = new Vector3(0, R * 0.01, 0);
    for (let i = 0; i <= 100; i += 1) {
      const radius = (curve as NonNullable<typeof curve>).getPoint(i / 100).distanceTo(centre) / 0.01;
      expect(Math.abs(radius - R) / R).toBeLessThan(0.0003);
    }
  });

  it('draws nothing between ports less than a millimetre apart', () => {
    expect(trackPathCurve(path('5_1'), catalogue.ports)).toBeNull();
    expect(portPose(placed(5), 52, catalogue)).toEqual({ position: new Vector3(0.105, 0.1, 0), rotation: 0 });
  });

  it('trims by the port offsets, unless that would leave less than 0.1 % of the path', () => {
    const trimmed = trackPathCurve(path('1_1'), catalogue.ports, undefined, { 11: 20, 12: 30 });
    expect(trimmed?.getPoint(0).x).toBeCloseTo(0.2, 10);
    expect(trimmed?.getPoint(1).x).toBeCloseTo(1.7, 10);
    expect(trimmed?.lengthMm()).toBeCloseTo(150, 6);
    const whole = trackPathCurve(path('1_1'), catalogue.ports, undefined, { 11: 199.9 });
    expect(whole?.getPoint(0).x).toBeCloseTo(0, 10);
  });

  it('ramps between the port altitudes, measured from the ports on the untrimmed curve', () => {
    const track = placed(1, { port_altitudes: { 11: 0, 12: 40 }, port_offsets: { 11: 50, 12: 50 } });
    const measuring = measuringCurve(track, 1, catalogue);
    expect(measuring?.getPoint(0).x).toBeCloseTo(0, 10);
    expect(measuring?.getPoint(0.25).z).toBeCloseTo(0, 10);
    expect(measuring?.getPoint(0.5).z).toBeCloseTo(0.2, 10);
    expect(measuring?.getPoint(0.75).z).toBeCloseTo(0.4, 10);
    const drawn = drawnCurve(track, 1, catalogue);
    expect(drawn?.getPoint(0).x).toBeCloseTo(0.5, 10);
  });

  it('follows a flexible track through its nodes, and ignores a single node', () => {
    const nodes = [
      { position: { x: 0, y: 0 }, right_handle: { x: 50, y: 0 } },
      { position: { x: 100, y: 100 }, left_handle: { x: 100, y: 50 } },
    ];
    const flexible = trackPathCurve(path('1_1'), catalogue.ports, nodes);
    expect(flexible?.getPoint(1).y).toBeCloseTo(1, 10);
    const single = trackPathCurve(path('1_1'), catalogue.ports, nodes.slice(0, 1));
    expect(single?.getPoint(1).y).toBeCloseTo(0, 10);
    // Only the active path of a turnout takes the nodes.
    const turnout = placed(3, { active_path_id: 2, flexible_data: { path: nodes, length: 150 } });
    expect(drawnCurve(turnout, 1, catalogue)?.getPoint(1).x).toBeCloseTo(2, 10);
    expect(drawnCurve(turnout, 2, catalogue)?.getPoint(1).y).toBeCloseTo(1, 10);
  });
});

describe('poses', () => {
  it('points a port out of its piece, turned and moved with the track', () => {
    const track = placed(2, { position: { x: 1000, y: 0 }, rotation: 90, port_altitudes: { 22: 12 } });
    const end = portPose(track, 22, catalogue);
    expect(end?.rotation).toBeCloseTo(Math.PI / 2, 3);
    expect(end?.position.z).toBeCloseTo(0.12, 10);
    const start = portPose(track, 21, catalogue);
    expect(Math.cos(start?.rotation ?? 0)).toBeCloseTo(-1, 6);
    expect(toPlan(track, end?.position as Vector3)).toMatchObject({ x: expect.closeTo(1000 - R, 6), y: expect.closeTo(R, 6) });
  });

  it('gives a port no path touches its catalogue pose', () => {
    const pose = portPose(placed(6), 64, catalogue);
    expect(pose?.position.toArray()).toEqual([1, 0.5, 0]);
    expect(pose?.rotation).toBeCloseTo(Math.PI / 2, 10);
    expect(portPose(placed(6), 999, catalogue)).toBeNull();
  });

  it.each([
    ['half way', 100, 1],
    ['beyond the end', 500, 2],
    ['before the start', -20, 0],
  ])('places a position %s', (_name, abscissa, x) => {
    const pose = networkPose({ track_id: 1, path_id: 1, abscissa }, [placed(1)], catalogue);
    expect(pose?.position.x).toBeCloseTo(x, 10);
    expect(pose?.rotationZ).toBeCloseTo(0, 10);
  });

  it('clamps to the start on a track of zero length, and tilts on a ramp', () => {
    const flat = placed(1, { flexible_data: { length: 0 } });
    expect(networkPose({ track_id: 1, path_id: 1, abscissa: 50 }, { 1: flat }, catalogue)?.position.x).toBeCloseTo(0, 10);
    const ramp = placed(1, { port_altitudes: { 11: 0, 12: 20 } });
    const pose = networkPose({ track_id: 1, path_id: 1, abscissa: 100 }, [ramp], catalogue);
    expect(pose?.pitch).toBeCloseTo(Math.atan2(20, 200), 3);
    expect(networkPose({ track_id: 9, path_id: 1, abscissa: 0 }, [ramp], catalogue)).toBeNull();
  });

  it('turns a vehicle round per half turn and mirrors its pitch', () => {
    const pose = { position: new Vector3(), rotationZ: 0.3, pitch: 0.1 };
    const ahead = vehicleRotation(pose, 0);
    expect([ahead.x, ahead.y, ahead.z, ahead.order]).toEqual([0, -0.1, 0.3, 'ZYX']);
    const back = vehicleRotation(pose, 1);
    expect(back.y).toBeCloseTo(0.1, 10);
    expect(back.z).toBeCloseTo(0.3 + Math.PI, 10);
  });
});

describe('polylines', () => {
  it('cut each path every 5 mm or so, in world coordinates on top of the rails', () => {
    const lines = trackPolylines([placed(1, { position: { x: 100, y: 0 } }), placed(3), placed(99)], catalogue);
    expect([...lines.keys()]).toEqual([1, 3]);
    const [straight] = lines.get(1) ?? [];
    expect(straight).toHaveLength(41);
    expect(straight?.[0]?.toArray()).toEqual([1, 0, 0.0295]);
    expect(lines.get(3)).toHaveLength(2);
    expect(trackPolylines([placed(1), placed(3)], catalogue, new Set([3])).has(1)).toBe(false);
  });
});

describe('turnouts', () => {
  const definition = (id: number) => catalogue.definitions?.[id] as NonNullable<ViewCatalogue['definitions']>[string];

  it('measure the radius of each path, a slight bend counting as straight', () => {
    expect(turnoutPathRadius(definition(3), 1, catalogue)).toBe(Infinity);
    expect(turnoutPathRadius(definition(3), 2, catalogue)).toBeCloseTo(400, 6);
    const slight: ViewCatalogue = {
      ports: { 1: { position: { x: 0, y: 0 }, rotation: 180 }, 2: { position: { x: 200, y: 0.005 }, rotation: 0.4 } },
      paths: { '9_1': { id: 1, from_port: 1, to_port: 2, length: 200 } },
    };
    expect(turnoutPathRadius({ id: 9, paths: [1] }, 1, slight)).toBe(Infinity);
    expect(turnoutPathRadius({ id: 9, paths: [2] }, 2, slight)).toBeNull();
  });

  it('find the diverging paths of a standard turnout, and both of a symmetric Y', () => {
    expect(divergingPaths(definition(3), catalogue)).toEqual([2]);
    expect(divergingPaths(definition(4), catalogue)).toEqual([]);
    expect(divergingPaths(definition(1), catalogue)).toEqual([]);
  });
});

describe('flexible radius', () => {
  // A quarter circle as six Bezier segments of 15°, each with its handles on the tangents.
  const arc = (radius: number) => {
    const step = Math.PI / 12;
    const k = (4 / 3) * Math.tan(step / 4) * radius;
    return Array.from({ length: 7 }, (_, i) => {
      const a = i * step;
      const position = { x: radius * Math.sin(a), y: radius * (1 - Math.cos(a)) };
      const tangent = { x: Math.cos(a), y: Math.sin(a) };
      return {
        position,
        left_handle: { x: position.x - tangent.x * k, y: position.y - tangent.y * k },
        right_handle: { x: position.x + tangent.x * k, y: position.y + tangent.y * k },
      };
    });
  };

  it('finds the radius of an arc within 0.5 %', () => {
    const found = flexMinRadius(arc(500));
    expect(found).not.toBeNull();
    expect(Math.abs((found?.radius ?? 0) - 500) / 500).toBeLessThan(0.005);
    expect(found?.fraction).toBeGreaterThan(0);
    expect(found?.fraction).toBeLessThan(1);
  });

  it('finds nothing on a straight line, a single node or no length', () => {
    expect(flexMinRadius([{ position: { x: 0, y: 0 } }, { position: { x: 300, y: 0 } }])).toBeNull();
    expect(flexMinRadius(arc(500).slice(0, 1))).toBeNull();
    expect(flexMinRadius([{ position: { x: 5, y: 5 } }, { position: { x: 5, y: 5 } }])).toBeNull();
  });
});

describe('scene helpers', () => {
  it('size track and vehicles by scale', () => {
    expect(trackProfile('HO').gauge).toBeCloseTo(0.165, 10);
    expect(trackProfile(undefined, 'Z').gauge).toBeCloseTo(0.065, 10);
    expect(trackProfile('G')).toEqual(trackProfile('N'));
    expect(gaugeRatio('HO')).toBeCloseTo(1.8333, 4);
    expect(minFlexRadiusMm(null, 'HO')).toBeCloseTo(344.83, 2);
    expect(minFlexRadiusMetres(344.827586, 'HO')).toBeCloseTo(30, 4);
    expect(layoutScales([{ definition: 1 }, { definition: 2 }], { 1: { scale: 'Z' }, 2: { scale: 'HO' } }, 'N')).toEqual(['HO', 'Z']);
    expect(layoutScales([], {}, 'N')).toEqual(['N']);
  });

  it('measure a pixel in scene units for both cameras', () => {
    const plan = new OrthographicCamera(-10, 10, 5, -5);
    plan.zoom = 2;
    expect(worldPerPixel(plan, 100, new Vector3())).toBeCloseTo(0.05, 10);
    const perspective = new PerspectiveCamera(90);
    perspective.position.set(0, 0, 10);
    expect(worldPerPixel(perspective, 200, new Vector3())).toBeCloseTo(0.1, 10);
    expect(worldPerPixel(perspective, 0, new Vector3())).toBe(0);
  });
});
