// The scenery palette: presets that make a new object sized for the project's scale.
import type { SceneryKind, TreeVariant } from './sceneryTypes';

export type SceneryTool = 'place' | 'outline' | 'polyline';
export type SceneryGroup = 'buildings' | 'vegetation' | 'roads' | 'fences' | 'water';

export interface SceneryPreset {
  id: string;
  type: SceneryKind['type'];
  tool: SceneryTool;
  group: SceneryGroup;
  make: (ratio: number, seed: number) => SceneryKind;
}

export const SCENERY_GROUPS: SceneryGroup[] = ['buildings', 'vegetation', 'roads', 'fences', 'water'];

export const ROAD_COLORS = { Asphalt: '#4b4f55', Dirt: '#9a7b55', Cobble: '#7d7468' } as const;

const SEED_LIMIT = 2147483647;

/** Real metres as model millimetres, to 0.1 mm. */
export function modelMm(metres: number, ratio: number): number {
  return Math.round(((metres * 1000) / ratio) * 10) / 10;
}

/** Trees per square model metre for a tree every `spacingMetres` real metres. */
export function forestDensity(spacingMetres: number, ratio: number): number {
  const t = spacingMetres / ratio;
  return Math.min(1000, Math.round(1 / (t * t)));
}

/** A fresh seed for the next placed object. */
export function newSeed(random: () => number = Math.random): number {
  return Math.floor(random() * SEED_LIMIT);
}

function house(m: [number, number], floors: number, floorM: number, roof: string, pitch: number, wall: string, roofColor: string) {
  return (ratio: number): SceneryKind => ({
    type: 'House',
    width: modelMm(m[0], ratio),
    depth: modelMm(m[1], ratio),
    floors,
    floor_height: modelMm(floorM, ratio),
    roof,
    roof_pitch: pitch,
    wall_color: wall,
    roof_color: roofColor,
  });
}

function tree(variant: TreeVariant, metres: number, color: string) {
  return (ratio: number, seed: number): SceneryKind => ({ type: 'Tree', variant, height: modelMm(metres, ratio), color, seed });
}

function road(metres: number, color: string, centre: 'Dashed' | 'None') {
  return (ratio: number): SceneryKind => ({ type: 'Road', points: [], width: modelMm(metres, ratio), color, smooth: true, center_line: centre, edge_lines: false });
}

function fence(style: 'Wood' | 'Picket' | 'Wire' | 'Wall' | 'Hedge', metres: number, every: number) {
  return (ratio: number): SceneryKind => ({ type: 'Fence', points: [], style, height: modelMm(metres, ratio), post_spacing: modelMm(every, ratio) });
}

function river(metres: number, depthM: number) {
  return (ratio: number): SceneryKind => ({ type: 'River', points: [], width: modelMm(metres, ratio), depth: modelMm(depthM, ratio), color: '#3f7f9c', smooth: true });
}

export const SCENERY_PRESETS: SceneryPreset[] = [
  { id: 'house_small', type: 'House', tool: 'place', group: 'buildings', make: house([9, 7], 2, 2.8, 'Gable', 40, '#e8dcc4', '#a0442c') },
  { id: 'house_town', type: 'House', tool: 'place', group: 'buildings', make: house([12, 10], 4, 3, 'Hip', 35, '#d8c8a8', '#5a5a62') },
  { id: 'shed', type: 'House', tool: 'place', group: 'buildings', make: house([18, 10], 1, 5, 'Gable', 20, '#8a5a3c', '#6e6e6e') },
  { id: 'tree_conifer', type: 'Tree', tool: 'place', group: 'vegetation', make: tree('Conifer', 15, '#2f5a32') },
  { id: 'tree_deciduous', type: 'Tree', tool: 'place', group: 'vegetation', make: tree('Deciduous', 12, '#4a7a36') },
  { id: 'tree_poplar', type: 'Tree', tool: 'place', group: 'vegetation', make: tree('Poplar', 20, '#56803a') },
  { id: 'bush', type: 'Tree', tool: 'place', group: 'vegetation', make: tree('Bush', 2, '#4f7d3a') },
  {
    id: 'forest',
    type: 'Forest',
    tool: 'outline',
    group: 'vegetation',
    make: (ratio, seed) => ({
      type: 'Forest',
      outline: [],
      density: forestDensity(6, ratio),
      variants: ['Conifer', 'Deciduous'],
      min_height: modelMm(10, ratio),
      max_height: modelMm(18, ratio),
      seed,
    }),
  },
  { id: 'road_asphalt', type: 'Road', tool: 'polyline', group: 'roads', make: road(6, ROAD_COLORS.Asphalt, 'Dashed') },
  { id: 'road_dirt', type: 'Road', tool: 'polyline', group: 'roads', make: road(3.5, ROAD_COLORS.Dirt, 'None') },
  { id: 'fence_wood', type: 'Fence', tool: 'polyline', group: 'fences', make: fence('Wood', 1.2, 2.5) },
  { id: 'fence_picket', type: 'Fence', tool: 'polyline', group: 'fences', make: fence('Picket', 1, 2) },
  { id: 'fence_wire', type: 'Fence', tool: 'polyline', group: 'fences', make: fence('Wire', 1.4, 3) },
  { id: 'wall', type: 'Fence', tool: 'polyline', group: 'fences', make: fence('Wall', 2, 4) },
  { id: 'hedge', type: 'Fence', tool: 'polyline', group: 'fences', make: fence('Hedge', 1.5, 2) },
  { id: 'river', type: 'River', tool: 'polyline', group: 'water', make: river(12, 1.5) },
  { id: 'stream', type: 'River', tool: 'polyline', group: 'water', make: river(3, 0.6) },
  { id: 'lake', type: 'Lake', tool: 'outline', group: 'water', make: (ratio) => ({ type: 'Lake', outline: [], depth: modelMm(2.5, ratio), color: '#3f7f9c', smooth: true }) },
];

export function findPreset(id: string | null | undefined): SceneryPreset | undefined {
  return SCENERY_PRESETS.find((p) => p.id === id);
}
