// The routes of the active travels as glowing tubes with an arrow head, all of them merged into
// one mesh (and the hovered travel's into another, brighter): a few draws whatever their number.
// The pointer finds the tube under it through each tube's own geometry.
import { useLayoutEffect, useMemo } from 'react';
import { CatmullRomCurve3, ConeGeometry, Matrix4, Mesh, MeshStandardMaterial, Quaternion, TubeGeometry, Vector3, type BufferGeometry, type Intersection, type Raycaster } from 'three';
import { mergeGeometries } from 'three/examples/jsm/utils/BufferGeometryUtils.js';

import { useEditState, useEditStore } from '../../state/edit/EditProvider';
import { useMirror } from '../../state/mirror';
import type { PlacedTrack, ViewCatalogue } from '../geometry';
import { Colors, ZLayers } from '../scene';
import { connectionIndex, routeSteps, shortenedEnd, stepPoints, type BlockLike, type RouteLike } from './travelRoutes';

interface Tube {
  key: string;
  geometry: BufferGeometry;
  hoverId: string;
}

const UP = new Vector3(0, 1, 0);
const EMPTY = {};

function tubeGeometry(points: Vector3[], arrow: { position: Vector3; quaternion: Quaternion } | null): BufferGeometry {
  const tube = new TubeGeometry(new CatmullRomCurve3(points), 64, 0.016, 8, false);
  if (!arrow) return tube;
  const cone = new ConeGeometry(0.05, 0.2, 12).applyMatrix4(new Matrix4().compose(arrow.position, arrow.quaternion, new Vector3(1, 1, 1)));
  const joined = mergeGeometries([tube, cone], false) ?? tube;
  if (joined !== tube) tube.dispose();
  cone.dispose();
  return joined;
}

function useTubes(tracks: Record<string, PlacedTrack>, infra: ViewCatalogue, visible: Set<number> | null): Tube[] {
  const active = useMirror((m) => m.travels.active.entities) as unknown as Record<string, { routes?: number[] }>;
  const routes = useMirror((m) => m.infra.routes.entities) as unknown as Record<string, RouteLike>;
  const blocks = useMirror((m) => m.infra.blocks.entities) as unknown as Record<string, BlockLike>;
  const connections = useMirror((m) => m.infra.connections);
  const tubes = useMemo(() => {
    const connected = connectionIndex(connections);
    const out: Tube[] = [];
    for (const [trainId, travel] of Object.entries(active ?? EMPTY)) {
      (travel.routes ?? []).forEach((routeId, w) => {
        const route = routes[String(routeId)];
        if (!route) return;
        const steps = routeSteps(route, blocks, connected, tracks, infra);
        const lift = ZLayers.TRAVEL_ARROW_BASE + 0.03 * w;
        steps.forEach((step, i) => {
          if (visible && !visible.has(step.trackId)) return;
          let points = stepPoints(step, tracks, infra, lift);
          let arrow: { position: Vector3; quaternion: Quaternion } | null = null;
          if (i === steps.length - 1) {
            const end = shortenedEnd(points);
            if (end) {
              points = end.points;
              arrow = { position: end.tip, quaternion: new Quaternion().setFromUnitVectors(UP, end.direction) };
            }
          }
          if (points.length < 2) return;
          out.push({ key: `${trainId}-${w}-${i}`, geometry: tubeGeometry(points, arrow), hoverId: `active-${trainId}` });
        });
      });
    }
    return out;
  }, [active, routes, blocks, connections, tracks, infra, visible]);
  useLayoutEffect(() => () => tubes.forEach((t) => t.geometry.dispose()), [tubes]);
  return tubes;
}

function merged(tubes: Tube[]): BufferGeometry | null {
  return tubes.length === 0 ? null : mergeGeometries(tubes.map((t) => t.geometry), false);
}

const probe = new Mesh();

export function TravelRoutes({ tracks, infra, visible }: { tracks: Record<string, PlacedTrack>; infra: ViewCatalogue; visible: Set<number> | null }) {
  const store = useEditStore();
  const hovered = useEditState((s) => (s.hoveredSelection?.type === 'travelRequest' ? String(s.hoveredSelection.id) : null));
  const tubes = useTubes(tracks, infra, visible);
  const drawn = useMemo(() => {
    const lit = tubes.filter((t) => t.hoverId === hovered);
    return { plain: merged(tubes.filter((t) => t.hoverId !== hovered)), lit: merged(lit) };
  }, [tubes, hovered]);
  useLayoutEffect(
    () => () => {
      drawn.plain?.dispose();
      drawn.lit?.dispose();
    },
    [drawn],
  );
  const materials = useMemo(
    () => ({
      plain: new MeshStandardMaterial({ color: Colors.TRAVEL, emissive: Colors.TRAVEL, emissiveIntensity: 0.5 }),
      lit: new MeshStandardMaterial({ color: Colors.TRAVEL, emissive: Colors.TRAVEL, emissiveIntensity: 1.5 }),
    }),
    [],
  );
  useLayoutEffect(
    () => () => {
      materials.plain.dispose();
      materials.lit.dispose();
    },
    [materials],
  );
  const pointer = useMemo(() => {
    const mesh = new Mesh();
    mesh.visible = false;
    mesh.name = 'travel-routes-pointer';
    return mesh;
  }, []);
  pointer.raycast = (raycaster: Raycaster, hits: Intersection[]) => {
    tubes.forEach((tube, index) => {
      tube.geometry.boundingSphere ?? tube.geometry.computeBoundingSphere();
      if (!tube.geometry.boundingSphere || !raycaster.ray.intersectsSphere(tube.geometry.boundingSphere)) return;
      const found: Intersection[] = [];
      probe.geometry = tube.geometry;
      probe.raycast(raycaster, found);
      for (const hit of found) hits.push({ ...hit, object: pointer, instanceId: index });
    });
  };
  const hoverOf = (event: { instanceId?: number | undefined }) => (event.instanceId === undefined ? undefined : tubes[event.instanceId]?.hoverId);
  return (
    <group name="travel-routes" userData={{ drawnTracks: () => tubes.map((t) => `travel-route-${t.key}`) }}>
      {drawn.plain ? <mesh geometry={drawn.plain} material={materials.plain} raycast={() => {}} /> : null}
      {drawn.lit ? <mesh geometry={drawn.lit} material={materials.lit} raycast={() => {}} /> : null}
      <primitive
        object={pointer}
        onPointerOver={(event: { stopPropagation(): void; instanceId?: number }) => {
          const id = hoverOf(event);
          if (id === undefined) return;
          event.stopPropagation();
          store.getState().actions.setHoveredSelection({ type: 'travelRequest', id });
          document.body.style.cursor = 'pointer';
        }}
        onPointerOut={() => {
          store.getState().actions.setHoveredSelection(null);
          document.body.style.cursor = 'default';
        }}
      />
    </group>
  );
}
