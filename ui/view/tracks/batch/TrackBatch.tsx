// Every track that is not being dragged, drawn in a few draws whatever their number: the rails
// of all of them as one mesh, their sleepers as one instanced mesh and their block bands as one
// mesh, coloured per path from a look table. The pointer finds the track under it through the
// pieces' bounds, so picking, hover and selection stay per track.
import type { ThreeEvent } from '@react-three/fiber';
import { useThree } from '@react-three/fiber';
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { BoxGeometry, BufferGeometry, InstancedMesh, Mesh, Object3D, Sphere, type Intersection, type Raycaster } from 'three';

import { useEditStore } from '../../../state/edit/EditProvider';
import { loadEnded, useLoadProgress } from '../../../state/loadProgress';
import type { PlacedTrack, ViewCatalogue } from '../../geometry';
import { trackProfile } from '../../scene';
import { blockBandLook, railLook, sleeperLook } from '../trackLook';
import {
  clickBlock,
  clickTrack,
  pointerOutOfOverlay,
  pointerOutOfTrack,
  pointerOverBlock,
  pointerOverTrack,
  pressTrack,
  type PressedAt,
} from '../trackPointer';
import type { TrackShown } from '../trackShown';
import { batchedMaterial, LookTable, pointAtTable } from './lookTable';
import { mergeInstances, mergeSlots } from './merge';
import { lazily, pickGeometry, raycastPieces, type PickPiece } from './pick';
import { hasParts, ShapeCache, trackParts, type PathPart } from './trackParts';
import { hitGeometry } from '../trackGeometry';

export interface BatchSlot {
  track: PlacedTrack;
  turnout: boolean;
  part: PathPart;
}

interface Layout {
  /** The tracks it was built from. */
  tracks: PlacedTrack[];
  slots: BatchSlot[];
  rails: BufferGeometry | null;
  bands: BufferGeometry | null;
  sleepers: InstancedMesh | null;
}

/** The slots of the tracks' drawn paths, in order, and the merged geometry of each kind. */
function buildLayout(tracks: PlacedTrack[], infra: ViewCatalogue, projectScale: unknown, materials: Materials, shapes: ShapeCache): Layout {
  const slots: BatchSlot[] = [];
  for (const track of tracks) {
    const definition = infra.definitions?.[String(track.definition)];
    if (!definition) continue;
    const parts = trackParts(track, infra, trackProfile(definition.scale, projectScale), shapes);
    const turnout = definition.track_type === 'Turnout';
    for (const part of parts.paths) slots.push({ track, turnout, part });
  }
  shapes.commit();
  const rails = mergeSlots(slots.map((s, slot) => ({ slot, buffers: s.part.shape.rails, matrix: s.part.matrix })));
  const bands = mergeSlots(slots.map((s, slot) => ({ slot, buffers: s.part.shape.band, matrix: s.part.matrix })));
  const instances = mergeInstances(slots.map((s, slot) => ({ slot, matrices: s.part.shape.sleepers, matrix: s.part.matrix })));
  let sleepers: InstancedMesh | null = null;
  if (instances.count > 0) {
    const box = new BoxGeometry(1, 1, 1);
    box.setAttribute('slot', instances.slots);
    sleepers = new InstancedMesh(box, materials.sleeper, instances.count);
    sleepers.instanceMatrix = instances.matrices;
    sleepers.boundingBox = instances.bounds;
    sleepers.boundingSphere = instances.bounds.getBoundingSphere(new Sphere());
    sleepers.name = 'track-sleepers';
    sleepers.castShadow = true;
    sleepers.frustumCulled = false;
    sleepers.raycast = () => {};
  }
  return { tracks, slots, rails, bands, sleepers };
}

const NO_LAYOUT: Layout = { tracks: [], slots: [], rails: null, bands: null, sleepers: null };

/** Tracks to work out at once; more are worked out in slices between frames. */
const AT_ONCE = 200;
const SLICE_MS = 20;

/**
 * The layout of the tracks. A few new or changed tracks (an edit, an undo) are drawn in the same
 * render; a whole new layout is worked out in slices between frames, so that the window keeps
 * answering and the open's progress shows, and drawn once complete.
 */
function useLayout(tracks: PlacedTrack[], infra: ViewCatalogue, projectScale: unknown, materials: Materials): Layout {
  const shapes = useRef<ShapeCache | null>(null);
  const cacheFor = () => {
    if (!shapes.current?.sameCatalogue(infra)) shapes.current = new ShapeCache(infra);
    return shapes.current;
  };
  const profileOf = (track: PlacedTrack) => trackProfile(infra.definitions?.[String(track.definition)]?.scale, projectScale);
  const missing = useMemo(
    () => tracks.filter((t) => infra.definitions?.[String(t.definition)] && !hasParts(t, infra, profileOf(t))),
    [tracks, infra, projectScale],
  );
  const atOnce = missing.length < AT_ONCE;
  const direct = useMemo(
    () => (atOnce ? buildLayout(tracks, infra, projectScale, materials, cacheFor()) : null),
    [atOnce, tracks, infra, projectScale, materials],
  );
  const [sliced, setSliced] = useState<Layout | null>(null);
  useEffect(() => {
    if (atOnce) return undefined;
    let stopped = false;
    let next = 0;
    const cache = cacheFor();
    const slice = () => {
      if (stopped) return;
      const until = performance.now() + SLICE_MS;
      while (next < missing.length && performance.now() < until) {
        const track = missing[next] as PlacedTrack;
        trackParts(track, infra, profileOf(track), cache);
        next += 1;
      }
      if (next < missing.length) setTimeout(slice, 0);
      else setSliced(buildLayout(tracks, infra, projectScale, materials, cache));
    };
    setSliced(null);
    setTimeout(slice, 0);
    return () => {
      stopped = true;
    };
  }, [atOnce, missing, tracks, infra, projectScale, materials]);
  if (direct) return direct;
  return sliced && sliced.tracks === tracks ? sliced : NO_LAYOUT;
}

interface Materials {
  table: LookTable;
  rail: ReturnType<typeof batchedMaterial>;
  sleeper: ReturnType<typeof batchedMaterial>;
  band: ReturnType<typeof batchedMaterial>;
}

function useMaterials(): Materials {
  const materials = useMemo(() => {
    const table = new LookTable();
    return {
      table,
      rail: batchedMaterial(table, 'rail', { metalness: 0.4, roughness: 0.6 }),
      sleeper: batchedMaterial(table, 'sleeper', { roughness: 0.9 }),
      // The face of a band that shows from above lies on the ground: it is pulled forward so
      // that it wins over the ground whatever order they are drawn in.
      band: batchedMaterial(table, 'band', { metalness: 0.5, roughness: 0.5, polygonOffset: true, polygonOffsetFactor: -1, polygonOffsetUnits: -1 }),
    };
  }, []);
  useEffect(
    () => () => {
      materials.rail.dispose();
      materials.sleeper.dispose();
      materials.band.dispose();
      materials.table.dispose();
    },
    [materials],
  );
  return materials;
}

/** Writes each slot's looks; true when the table changed. */
function writeLooks(table: LookTable, slots: BatchSlot[], shown: Map<number, TrackShown>, light: boolean): boolean {
  let changed = false;
  slots.forEach(({ track, turnout, part }, slot) => {
    const s = shown.get(track.id);
    const state = {
      selected: s?.selected ?? false,
      hovered: s?.hovered ?? false,
      activeTurnoutPath: turnout && track.active_path_id === part.pathId,
      translucent: false,
      light,
    };
    changed = table.set(slot, 'rail', railLook(state)) || changed;
    changed = table.set(slot, 'sleeper', sleeperLook(state, part.shape.density.beyond)) || changed;
    const band = s?.block ? blockBandLook(s.block, s.blockSelected, s.blockHovered) : null;
    changed = table.set(slot, 'band', band ? { color: band.color, emissive: band.color, intensity: band.intensity } : null) || changed;
  });
  return changed;
}

export interface TrackBatchProps {
  tracks: PlacedTrack[];
  shown: Map<number, TrackShown>;
  infra: ViewCatalogue;
  isLightMode: boolean;
  projectScale?: unknown;
  onToggleTurnout?: (trackId: number) => void;
}

export function TrackBatch({ tracks, shown, infra, isLightMode, projectScale, onToggleTurnout }: TrackBatchProps) {
  const store = useEditStore();
  const { invalidate } = useThree();
  const materials = useMaterials();
  const layout = useLayout(tracks, infra, projectScale, materials);
  useEffect(
    () => () => {
      layout.rails?.dispose();
      layout.bands?.dispose();
      layout.sleepers?.geometry.dispose();
      layout.sleepers?.dispose();
    },
    [layout],
  );

  useLayoutEffect(() => {
    materials.table.reserve(layout.slots.length);
    for (const material of [materials.rail, materials.sleeper, materials.band]) pointAtTable(material, materials.table);
    if (writeLooks(materials.table, layout.slots, shown, isLightMode)) invalidate();
  }, [materials, layout, shown, isLightMode, invalidate]);

  // An open under way ends once the view has drawn the layout the refetch brought.
  useEffect(() => {
    if (layout.tracks !== tracks || useLoadProgress.getState().phase !== 'drawing') return undefined;
    const frame = requestAnimationFrame(() => loadEnded());
    return () => cancelAnimationFrame(frame);
  }, [layout, tracks, shown]);

  const picking = useMemo(() => pickers(layout.slots, infra, projectScale), [layout, infra, projectScale]);
  const pressed: PressedAt = useRef(null);
  const target = (event: { instanceId?: number | undefined }) => {
    const slot = event.instanceId === undefined ? undefined : layout.slots[event.instanceId];
    return slot ? { id: slot.track.id, turnout: slot.turnout } : null;
  };
  const blockAt = (event: { instanceId?: number | undefined }) => {
    const slot = event.instanceId === undefined ? undefined : layout.slots[event.instanceId];
    return slot ? shown.get(slot.track.id)?.block?.id : undefined;
  };

  return (
    <group name="track-batch" userData={{ drawnTracks: () => layout.tracks.map((t) => `track-${t.id}`) }}>
      {layout.rails ? <mesh name="track-rails" geometry={layout.rails} material={materials.rail} castShadow frustumCulled={false} raycast={() => {}} /> : null}
      {layout.sleepers ? <primitive object={layout.sleepers} /> : null}
      {layout.bands ? <mesh name="track-block-bands" geometry={layout.bands} material={materials.band} frustumCulled={false} raycast={() => {}} /> : null}
      <PickMesh
        name="track-hitbox"
        pick={picking.tracks}
        onClick={(event: ThreeEvent<MouseEvent>) => {
          const t = target(event);
          if (t) clickTrack(store, t, pressed, event, onToggleTurnout);
        }}
        onPointerDown={(event: ThreeEvent<PointerEvent>) => pressTrack(pressed, event)}
        onPointerOver={(event: ThreeEvent<PointerEvent>) => {
          const t = target(event);
          if (t) pointerOverTrack(store, t, event);
        }}
        onPointerOut={(event: ThreeEvent<PointerEvent>) => {
          const t = target(event);
          if (t) pointerOutOfTrack(store, t.id);
        }}
      />
      <PickMesh
        name="block-band-hitbox"
        pick={(raycaster, hits, object) => picking.bands(raycaster, hits, object, (slot) => blockAt({ instanceId: slot }) !== undefined)}
        onClick={(event: ThreeEvent<MouseEvent>) => {
          const block = blockAt(event);
          if (block !== undefined) clickBlock(store, block, event);
        }}
        onPointerOver={(event: ThreeEvent<PointerEvent>) => {
          const block = blockAt(event);
          if (block !== undefined) pointerOverBlock(store, block, event);
        }}
        onPointerOut={() => pointerOutOfOverlay(store)}
      />
    </group>
  );
}

type Pick = (raycaster: Raycaster, hits: Intersection[], object: Object3D) => void;

/** The pieces the pointer can hit: each path's hit strip, and each block band. */
function pickers(slots: BatchSlot[], infra: ViewCatalogue, projectScale: unknown) {
  const strip = lazily(({ track, part }: BatchSlot) => {
    const profile = trackProfile(infra.definitions?.[String(track.definition)]?.scale, projectScale);
    return hitGeometry(part.shape.curve, part.shape.curve.lengthMm() * 0.01, profile).applyMatrix4(part.matrix);
  });
  const band = lazily((part: PathPart) => pickGeometry(part.shape.band).clone().applyMatrix4(part.matrix));
  const trackPieces: PickPiece[] = slots.map((s, slot) => ({ slot, sphere: s.part.sphere, geometry: () => strip(s) }));
  const bandPieces: PickPiece[] = slots.map((s, slot) => ({ slot, sphere: s.part.sphere, geometry: () => band(s.part) }));
  return {
    tracks: ((raycaster, hits, object) => raycastPieces(object, trackPieces, raycaster, hits)) as Pick,
    bands: (raycaster: Raycaster, hits: Intersection[], object: Object3D, inBlock: (slot: number) => boolean) =>
      raycastPieces(
        object,
        bandPieces.filter((p) => inBlock(p.slot)),
        raycaster,
        hits,
      ),
  };
}

type PickHandlers = {
  onClick?: (event: ThreeEvent<MouseEvent>) => void;
  onPointerDown?: (event: ThreeEvent<PointerEvent>) => void;
  onPointerOver?: (event: ThreeEvent<PointerEvent>) => void;
  onPointerOut?: (event: ThreeEvent<PointerEvent>) => void;
};

/** An invisible object whose ray test is the batch's own. */
function PickMesh({ name, pick, ...handlers }: { name: string; pick: Pick } & PickHandlers) {
  const object = useMemo(() => {
    const mesh = new Mesh();
    mesh.visible = false;
    return mesh;
  }, []);
  object.name = name;
  object.raycast = function raycast(raycaster, hits) {
    pick(raycaster, hits, object);
  };
  return <primitive object={object} {...handlers} />;
}
