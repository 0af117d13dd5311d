// The scenery objects as the back end stores them (`scenery.objects` of the mirror).
export interface SceneryPoint {
  x: number;
  y: number;
  z?: number;
  /** Ground heights across a road on the relief, from its left edge to its right (view only). */
  across?: number[];
}

export type TreeVariant = 'Conifer' | 'Deciduous' | 'Poplar' | 'Bush';

export type SceneryKind =
  | { type: 'House'; width: number; depth: number; floors: number; floor_height: number; roof: string; roof_pitch: number; wall_color: string; roof_color: string }
  | { type: 'Tree'; variant: TreeVariant; height: number; color: string; seed: number }
  | { type: 'Forest'; outline: SceneryPoint[]; density: number; variants: TreeVariant[]; min_height: number; max_height: number; seed: number }
  | { type: 'Road'; points: SceneryPoint[]; width: number; color: string; smooth: boolean; center_line: 'Solid' | 'Dashed' | 'None'; edge_lines: boolean }
  | { type: 'Fence'; points: SceneryPoint[]; style: 'Wood' | 'Picket' | 'Wire' | 'Wall' | 'Hedge'; height: number; post_spacing: number }
  | { type: 'River'; points: SceneryPoint[]; width: number; depth: number; color: string; smooth: boolean }
  | { type: 'Lake'; outline: SceneryPoint[]; depth: number; color: string; smooth: boolean };

export type SceneryType = SceneryKind['type'];

export interface SceneryObject {
  id: number;
  name?: string;
  position: { x: number; y: number };
  rotation: number;
  altitude?: number;
  on_terrain?: boolean;
  kind: SceneryKind;
}

/** The points that shape a drawn kind (its line or outline), none for houses and trees. */
export function kindPoints(kind: SceneryKind): SceneryPoint[] {
  if (kind.type === 'Forest' || kind.type === 'Lake') return kind.outline;
  if (kind.type === 'Road' || kind.type === 'Fence' || kind.type === 'River') return kind.points;
  return [];
}

/** The stored objects of the mirror's entity table, skipping entries that are not objects. */
export function sceneryObjects(entities: Record<string, unknown> | undefined): SceneryObject[] {
  if (!entities) return [];
  return Object.values(entities).filter((o): o is SceneryObject => {
    const object = o as Partial<SceneryObject> | null;
    return Boolean(object && typeof object.id === 'number' && object.position && object.kind && typeof object.kind.type === 'string');
  });
}
