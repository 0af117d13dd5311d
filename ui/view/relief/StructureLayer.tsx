// Bridges and tunnel portals where the tracks leave the ground: found again when the relief's
// statuses or mouths move, drawn per segment by its choice. The view's pointer picks them by the
// outlines published here, built or not, as it picks scenery objects.
import { Line } from '@react-three/drei';
import { useContext, useEffect, useLayoutEffect, useMemo, useRef } from 'react';
import { DoubleSide, type InstancedMesh } from 'three';

import { useEditState } from '../../state/edit/EditProvider';
import { SCENE_PER_MM } from '../scene';
import { outlineStyle } from '../scenery/outlines';
import { ViewOptionsContext } from '../tracks/ViewOptions';
import { useRelief, type ReliefState } from './ReliefProvider';
import type { StructureSizes } from './reliefOptions';
import { useShownStructures } from './shownStructures';
import { groupBuilt, groupOutlines, groupPortals, structureItem } from './structurePlan';
import {
  archGeometry,
  archShape,
  frameAt,
  frames,
  lineLength,
  portalGeometry,
  portalQuad,
  stripGeometry,
  supportBox,
  supportMatrix,
  supportPlaces,
  type Frame,
  type PortalPlace,
} from './structureMeshes';
import { segmentChoice, structureGroups, type GroundProbe, type StructureGroup, type StructureSegment } from './structures';

const S = SCENE_PER_MM;
const PIERS = '#a7a59f';
const MASONRY = '#9b8d78';
const DARK = '#141414';
const UNBUILT = '#9ca3af';

function probeOf(relief: ReliefState): GroundProbe {
  const model = relief.model;
  if (!model) return { relief: () => null, shaped: () => 0, water: () => null };
  return {
    relief: (x, y) => (model.covers(x, y) ? model.sampleRelief(x, y) : null),
    shaped: (x, y) => model.sample(x, y),
    water: (x, y, r) => model.waterAt(x, y, r),
  };
}

/** A group as the page's automation and the inspector read it. */
export function structureSummary(group: StructureGroup, stored: Readonly<Record<string, unknown>> | null) {
  return {
    key: group.key,
    kind: group.kind,
    tracks: group.tracks,
    auto: group.auto,
    height: group.height,
    choices: group.segments.map((s) => segmentChoice(group, s, stored)),
  };
}

interface GroupPlan {
  group: StructureGroup;
  built: boolean;
  portals: PortalPlace[];
  outlines: [number, number, number][][];
}

export function StructureLayer() {
  const relief = useRelief();
  const shown = useEditState((s) => s.isSceneryShown);
  const groups = useMemo(
    () => (relief && shown ? structureGroups(relief.lines, probeOf(relief), relief.sizes) : []),
    // The version tells when the statuses or the mouths moved.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [relief?.model, relief?.lines, relief?.sizes, relief?.version, shown],
  );
  const mouths = relief?.model?.corridor.mouths;
  const stored = relief?.choices ?? null;
  const sizes = relief?.sizes;
  const plans = useMemo(
    (): GroupPlan[] =>
      sizes
        ? groups.map((group) => {
            const portals = group.kind === 'tunnel' ? groupPortals(group, mouths ?? [], stored, sizes) : [];
            return { group, built: groupBuilt(group, stored), portals, outlines: groupOutlines(group, portals, sizes) };
          })
        : [],
    [groups, mouths, stored, sizes],
  );
  useEffect(() => {
    useShownStructures.getState().publish(plans.map((p) => ({ item: structureItem(p.group), outlines: p.outlines })));
  }, [plans]);
  useEffect(() => () => useShownStructures.getState().publish([]), []);
  useEffect(() => {
    const automation = globalThis as { __velmoraStructures?: () => unknown };
    automation.__velmoraStructures = () => groups.map((g) => structureSummary(g, relief?.choices ?? null));
  }, [groups, relief?.choices]);
  if (!relief || plans.length === 0) return null;
  return (
    <group name="structures">
      {plans.map((p) => (
        <StructureItem key={p.group.key} plan={p} relief={relief} />
      ))}
    </group>
  );
}

function StructureItem({ plan, relief }: { plan: GroupPlan; relief: ReliefState }) {
  const { group, built, portals, outlines } = plan;
  const selected = useEditState((s) => s.selectedStructures.some((x) => x.key === group.key));
  const hovered = useEditState((s) => s.hoveredStructureKey === group.key);
  const editing = useEditState((s) => s.appMode === 'Edit');
  const stored = relief.choices;
  // The theme's selection colour, as the scenery objects' outlines have it.
  const chosen = outlineStyle('selected', useContext(ViewOptionsContext)?.isLightMode ?? true).color;
  const outline = selected
    ? { state: 'selected', color: chosen, width: 2.5, opacity: 1 }
    : hovered
      ? { state: 'hovered', color: chosen, width: 1.5, opacity: 1 }
      : editing && !built
        ? { state: 'unbuilt', color: UNBUILT, width: 1.5, opacity: 0.7 }
        : null;
  return (
    <group name={`structure-${group.key}`} userData={{ built }}>
      {group.kind === 'bridge'
        ? group.segments.map((s, i) => {
            const choice = segmentChoice(group, s, stored);
            return choice === 'Piers' || choice === 'Viaduct' ? <Bridge key={i} segment={s} viaduct={choice === 'Viaduct'} sizes={relief.sizes} /> : null;
          })
        : portals.map((p, i) => <Portal key={i} place={p} sizes={relief.sizes} />)}
      {outline
        ? outlines.map((points, i) => (
            <Line
              key={`outline-${i}`}
              name={`structure-outline-${outline.state}`}
              points={points.map(([x, y, z]) => [x * S, y * S, z * S + 0.003] as [number, number, number])}
              color={outline.color}
              lineWidth={outline.width}
              transparent
              opacity={outline.opacity}
              dashed={!built}
              dashSize={0.05}
              gapSize={0.04}
              depthTest={false}
              renderOrder={30}
              raycast={() => null}
            />
          ))
        : null}
    </group>
  );
}

function Bridge({ segment, viaduct, sizes }: { segment: StructureSegment; viaduct: boolean; sizes: StructureSizes }) {
  const colour = viaduct ? MASONRY : PIERS;
  const line = useMemo(() => frames(segment.samples), [segment]);
  const parts = useMemo(() => {
    const { deckWidth: w, deckThickness: t, parapetHeight: h, parapetThickness: p } = sizes;
    const deck = stripGeometry(line, 0, w, -t, 0, colour, 0.55);
    const parapets = [stripGeometry(line, w / 2 - p / 2, p, 0, h, colour), stripGeometry(line, -(w / 2 - p / 2), p, 0, h, colour)];
    const length = lineLength(line);
    const places = supportPlaces(length, viaduct ? sizes.viaductSpan : sizes.pierSpacing);
    const supports = places.map((at) => frameAt(line, at)).filter((f) => f.z - t - f.ground > t / 2);
    const pierLength = viaduct ? sizes.viaductPierLength : sizes.pierLength;
    const matrices = supports.map((f) => supportMatrix(f, f.z - t, pierLength, viaduct ? w : 0.7 * w));
    const arches = viaduct ? archWalls(line, [0, ...places, length], sizes) : [];
    return { deck, parapets, matrices, arches };
  }, [line, sizes, viaduct, colour]);
  useEffect(() => () => [parts.deck, ...parts.parapets, ...parts.arches].forEach((g) => g.dispose()), [parts]);
  return (
    <group>
      <mesh geometry={parts.deck} castShadow receiveShadow raycast={() => null}>
        <meshStandardMaterial vertexColors roughness={0.9} />
      </mesh>
      {parts.parapets.map((g, i) => (
        <mesh key={i} geometry={g} castShadow receiveShadow raycast={() => null}>
          <meshStandardMaterial vertexColors roughness={0.9} />
        </mesh>
      ))}
      <Supports matrices={parts.matrices} colour={colour} />
      {parts.arches.map((g, i) => (
        <mesh key={`arch-${i}`} geometry={g} castShadow receiveShadow raycast={() => null}>
          <meshStandardMaterial color={MASONRY} roughness={0.9} side={DoubleSide} />
        </mesh>
      ))}
    </group>
  );
}

function archWalls(line: readonly Frame[], places: number[], sizes: StructureSizes) {
  const out = [];
  const t = sizes.deckThickness;
  for (let k = 1; k < places.length; k += 1) {
    const a = frameAt(line, places[k - 1] as number);
    const b = frameAt(line, places[k] as number);
    const middle = frameAt(line, ((places[k - 1] as number) + (places[k] as number)) / 2);
    const width = Math.hypot(b.x - a.x, b.y - a.y);
    const ground = Math.min(a.ground, b.ground, middle.ground);
    const shape = archShape(width, sizes.viaductPierLength / 2, ground, Math.min(a.z, b.z) - t, t);
    if (shape) out.push(archGeometry(a, b, shape, sizes.deckWidth));
  }
  return out;
}

function Supports({ matrices, colour }: { matrices: ReturnType<typeof supportMatrix>[]; colour: string }) {
  const mesh = useRef<InstancedMesh>(null);
  const geometry = useMemo(() => supportBox(colour), [colour]);
  useEffect(() => () => geometry.dispose(), [geometry]);
  useLayoutEffect(() => {
    const m = mesh.current;
    if (!m) return;
    matrices.forEach((matrix, i) => m.setMatrixAt(i, matrix));
    m.instanceMatrix.needsUpdate = true;
    m.computeBoundingSphere();
  }, [matrices]);
  if (matrices.length === 0) return null;
  return (
    <instancedMesh key={matrices.length} ref={mesh} args={[geometry, undefined, matrices.length]} castShadow receiveShadow raycast={() => null}>
      <meshStandardMaterial vertexColors roughness={0.9} />
    </instancedMesh>
  );
}

function Portal({ place, sizes }: { place: PortalPlace; sizes: StructureSizes }) {
  const geometry = useMemo(() => portalGeometry(place, sizes.portalFrame, sizes.portalHeight, sizes.portalDepth), [place, sizes]);
  const back = useMemo(() => {
    const quad = portalQuad(place, sizes.portalFrame);
    const dx = -Math.cos(place.angle) * sizes.portalThickness;
    const dy = -Math.sin(place.angle) * sizes.portalThickness;
    return quad.slice(0, 4).map(([x, y, z]) => [(x + dx) * S, (y + dy) * S, z * S] as const);
  }, [place, sizes]);
  useEffect(() => () => geometry.dispose(), [geometry]);
  const [a, b, c, d] = back;
  return (
    <group>
      <mesh geometry={geometry} castShadow receiveShadow raycast={() => null}>
        <meshStandardMaterial color={MASONRY} vertexColors roughness={0.9} side={DoubleSide} />
      </mesh>
      {a && b && c && d ? (
        <mesh raycast={() => null}>
          <bufferGeometry>
            <bufferAttribute attach="attributes-position" args={[new Float32Array([...a, ...b, ...c, ...a, ...c, ...d]), 3]} />
          </bufferGeometry>
          <meshBasicMaterial color={DARK} side={DoubleSide} />
        </mesh>
      ) : null}
    </group>
  );
}
