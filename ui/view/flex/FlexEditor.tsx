// The nodes and handles of the flexible track being edited, drawn over it in the view: dragging a
// node or a handle reshapes the track (one undo step per drag), "+" splits a segment, a click on an
// inner node removes it, and an end dropped near a free port is joined to it. With a radius set,
// dragging the free end winds the arc instead. The radius fields ask for shapes through the
// flexible-shape store, which this editor serves while it is open.
import { Html } from '@react-three/drei';
import { useThree, type ThreeEvent } from '@react-three/fiber';
import { useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Plane, Raycaster, Vector2, Vector3 } from 'three';

import { invoke } from '../../state/bridge';
import { useEditState, useEditStore } from '../../state/edit/EditProvider';
import { useFlexShapeStore, type FlexSide } from '../../state/flexShape';
import { useMirror } from '../../state/mirror';
import { useSuggestionStore } from '../../state/suggestions';
import { useLengthFormat } from '../../state/useLengthFormat';
import { flexMinRadius } from '../flexRadius';
import type { FlexNode, PlacedTrack, PlanPoint, ViewCatalogue } from '../geometry';
import { freePorts, type Connection, type PortReference } from '../placement/snapping';
import { SCENE_PER_MM, ZLayers } from '../scene';
import { fixedEndArc, freeEndArc, meanAltitude, radiusLabel, snapTargets, worldToTrack } from './editorRules';
import { fixedEnd, matingHeading, reversedNodes } from './flexEnds';
import { flexContext, trackNominal } from './flexContext';
import {
  bezierLength,
  createDragSession,
  createUpdateQueue,
  dragHandle,
  fitsNominal,
  initialNodes,
  innerHandle,
  moveNode,
  nearestTarget,
  removeNode,
  segmentMiddles,
  snapEnd,
  splitSegment,
  turningSide,
  type DragUpdate,
  type HandleSide,
  type SnapTarget,
} from './flexPath';
import { radiusArc, shapeFlexible } from './radiusShape';
import './flexEditor.css';
import { FlexGuide, FlexHandleMarker, FlexLink, FlexNodeMarker, FlexPlusButton } from './flexMarkers';

interface Props {
  tracks: PlacedTrack[];
  infra: ViewCatalogue;
  visibleTrackIds: Set<number> | null;
}

const DEG = Math.PI / 180;
/** A press that moves less than this is a click. */
const CLICK_SLOP_PX = 3;

export function FlexEditor(props: Props) {
  const editMode = useEditState((s) => s.appMode === 'Edit');
  const shapingId = useSuggestionStore((s) => s.shapingTrackId);
  const editingId = useEditState((s) => s.pathEditingTrackId);
  const id = shapingId ?? editingId;
  const track = id === null ? undefined : props.tracks.find((t) => t.id === id);
  const definition = track ? props.infra.definitions?.[String(track.definition)] : undefined;
  if (!editMode || !track || definition?.track_type !== 'Flexible') return null;
  return <Editor key={track.id} {...props} track={track} />;
}

type Grab = { kind: 'node'; index: number } | { kind: 'handle'; index: number; side: HandleSide };

interface Drag {
  grab: Grab;
  pointerId: number;
  start: { x: number; y: number };
  moved: boolean;
  session: ReturnType<typeof createDragSession<PortReference>>;
  target: SnapTarget<PortReference> | null;
  /** The dragged end's own port, when it is an end. */
  endPort: number | null;
  /** A drag of an end with a radius set: the fixed end, the sweep so far and the other end. */
  arc: { kind: 'free' | 'fixed'; start: PlanPoint; heading: number; reversed: boolean; sweep: number; other: PlanPoint } | null;
  constraint: { origin: PlanPoint; heading: number } | null;
  targets: SnapTarget<PortReference>[];
}

function Editor({ tracks, infra, visibleTrackIds, track }: Props & { track: PlacedTrack }) {
  const { t } = useTranslation();
  const { camera, gl, invalidate } = useThree();
  const controls = useThree((s) => s.controls) as { enabled: boolean } | null;
  const editStore = useEditStore();
  const connections = (useMirror((m) => m.infra.connections) as unknown as Connection[] | undefined) ?? NO_CONNECTIONS;
  const metadata = useEditState((s) => s.projectMetadata) as { scale?: unknown; min_flex_radius?: number | null } | null;
  const anchor = useSuggestionStore((s) => s.anchor);
  const shape = useFlexShapeStore();
  const { unit, format } = useLengthFormat();
  const definition = infra.definitions?.[String(track.definition)];
  const ports = useMemo(() => definition?.ports ?? [], [definition]);
  const nominal = trackNominal(definition, infra);
  const mirrored = track.flexible_data?.path ?? NO_NODES;
  const [nodes, setNodes] = useState<FlexNode[]>(mirrored);
  const [hovered, setHovered] = useState<string | null>(null);
  const [dragged, setDragged] = useState<string | null>(null);
  const [guide, setGuide] = useState<{ start: PlanPoint; heading: number; turn: 1 | -1; joint: PlanPoint | null } | null>(null);
  const drag = useRef<Drag | null>(null);
  const anchorPort = anchor?.track === track.id ? anchor.port : null;

  const latest = useRef({ track, nodes, connections, tracks, infra, nominal, anchorPort });
  latest.current = { track, nodes, connections, tracks, infra, nominal, anchorPort };

  const queue = useMemo(
    () =>
      createUpdateQueue<PortReference>(
        (update: DragUpdate<PortReference>) => invoke('update_flexible_track_path', { id: track.id, ...update }),
        (failure) => console.error('Failed to update flex path:', failure),
      ),
    [track.id],
  );
  const show = (next: FlexNode[]) => {
    latest.current.nodes = next;
    setNodes(next);
    invalidate();
  };
  const send = (update: DragUpdate<PortReference>) => {
    show(update.path);
    void queue.push(update);
  };

  // The mirror's shape is shown again once nothing is being dragged.
  useEffect(() => {
    if (!drag.current) show(mirrored);
  }, [mirrored]);

  // A new flexible track has no nodes yet: it gets two, at its first two ports.
  const seeded = useRef(false);
  useEffect(() => {
    if (seeded.current || mirrored.length > 0) return;
    seeded.current = true;
    const at = ports.slice(0, 2).map((p) => infra.ports?.[String(p)]?.position);
    send({ path: initialNodes(at), commit: true });
  }, [mirrored.length]);

  const fixedFor = (current: FlexNode[]) => {
    const l = latest.current;
    const shaped = { ...l.track, flexible_data: { ...l.track.flexible_data, path: current } };
    return fixedEnd(shaped, ports, l.connections, l.tracks, l.infra, l.anchorPort);
  };

  // The store serves the radius fields while the editor is open.
  useEffect(() => {
    const store = useFlexShapeStore.getState();
    store.reset(track.id, turningSide(latest.current.nodes) ?? 'left');
    store.setEditor({
      shape(commit) {
        const s = useFlexShapeStore.getState();
        const current = latest.current.nodes;
        const result = shapeFlexible(current, fixedFor(current), { radius: s.radius, extent: s.extent, extentUnit: s.extentUnit, side: s.side }, latest.current.nominal);
        if (!result) return false;
        if ('problem' in result) {
          s.setProblem(result.problem);
          return false;
        }
        s.setProblem(null);
        send({ path: result.nodes, commit });
        return true;
      },
      path: () => latest.current.nodes,
      restore(path) {
        send({ path, commit: false });
      },
    });
    return () => {
      const s = useFlexShapeStore.getState();
      s.reset(null);
      s.setEditor(null);
      s.setContext(null);
    };
  }, [track.id]);

  const context = useMemo(() => flexContext(track, nodes, infra, connections, metadata), [track, nodes, infra, connections, metadata]);
  useEffect(() => useFlexShapeStore.getState().setContext(context), [context]);

  const altitude = meanAltitude(track.port_altitudes, ports) * SCENE_PER_MM + ZLayers.EDITOR_UI;
  const pointerOnPlane = useMemo(() => {
    const raycaster = new Raycaster();
    const plane = new Plane(new Vector3(0, 0, 1), -altitude);
    return (clientX: number, clientY: number): PlanPoint | null => {
      const rect = gl.domElement.getBoundingClientRect();
      const ndc = new Vector2(((clientX - rect.left) / rect.width) * 2 - 1, -(((clientY - rect.top) / rect.height) * 2 - 1));
      raycaster.setFromCamera(ndc, camera);
      const hit = new Vector3();
      return raycaster.ray.intersectPlane(plane, hit) ? worldToTrack(latest.current.track, hit) : null;
    };
  }, [gl, camera, altitude]);

  const endPortOf = (index: number, count: number): number | null => {
    if (index === 0) return ports[0] ?? null;
    if (index === count - 1) return ports[1] ?? ports[0] ?? null;
    return null;
  };

  const holdView = (held: boolean) => {
    if (controls) controls.enabled = !held;
    if (held) editStore.getState().flexDragInProgressRef.current = true;
    // The click that ends a drag must not select the track under it.
    else requestAnimationFrame(() => (editStore.getState().flexDragInProgressRef.current = false));
  };

  const begin = (grab: Grab) => (event: ThreeEvent<PointerEvent>) => {
    if (event.button !== 0 || drag.current) return;
    event.stopPropagation();
    const l = latest.current;
    const current = l.nodes;
    const endPort = grab.kind === 'node' ? endPortOf(grab.index, current.length) : null;
    const linked = endPort !== null && matingHeading(l.track, endPort, l.connections, l.tracks, l.infra) !== null;
    const s = useFlexShapeStore.getState();
    const fixed = fixedFor(current);
    const fixedIndex = fixed ? (fixed.reversed ? current.length - 1 : 0) : -1;
    let arc: Drag['arc'] = null;
    if (s.radius !== null && grab.kind === 'node' && endPort !== null && fixed && !fixed.bothEndsFixed) {
      const own = fixed.reversed ? reversedNodes(current) : current;
      const sweep =
        s.extent === null ? Math.min(bezierLength(own), l.nominal) / s.radius : s.extentUnit === 'deg' ? s.extent * DEG : s.extent / s.radius;
      const base = { start: fixed.start, heading: fixed.heading, reversed: fixed.reversed, sweep };
      const other = (own[own.length - 1] as FlexNode).position;
      arc = grab.index === fixedIndex ? { ...base, kind: 'fixed', other } : { ...base, kind: 'free', other };
    }
    let constraint: Drag['constraint'] = null;
    if (grab.kind === 'handle') {
      const port = endPortOf(grab.index, current.length);
      const heading = port !== null && innerHandle(current, grab.index) === grab.side ? matingHeading(l.track, port, l.connections, l.tracks, l.infra) : null;
      const node = current[grab.index];
      if (heading !== null && node) constraint = { origin: node.position, heading };
    }
    const free = freePorts(l.tracks, l.infra, l.connections, { levelVisibility: visibleTrackIds });
    drag.current = {
      grab,
      pointerId: event.nativeEvent.pointerId,
      start: { x: event.clientX, y: event.clientY },
      moved: false,
      session: createDragSession<PortReference>(linked && endPort !== null ? { track: l.track.id, port: endPort } : null),
      target: null,
      endPort,
      arc,
      constraint,
      targets: endPort !== null ? snapTargets(l.track, free) : [],
    };
    setDragged(keyOf(grab));
    holdView(true);
    // Taken in the capture phase: a marker drawn over the view (a design warning at a free end, the
    // very place an end is dropped) swallows the release, and the drag would never end.
    window.addEventListener('pointermove', onMove, true);
    window.addEventListener('pointerup', onUp, true);
    window.addEventListener('pointercancel', onCancel, true);
  };

  /** The shape for the pointer, and the port the end would be joined to when dropped there. */
  const reshaped = (run: Drag, pointer: PlanPoint, alt: boolean): { nodes: FlexNode[]; target: Drag['target'] } => {
    const current = latest.current.nodes;
    const s = useFlexShapeStore.getState();
    const { grab } = run;
    if (grab.kind === 'handle') {
      s.unlock();
      return { nodes: dragHandle(current, grab.index, grab.side, pointer, run.constraint), target: null };
    }
    const target = run.endPort !== null && !alt ? nearestTarget(pointer, run.targets) : null;
    const arc = run.arc;
    if (arc && s.radius !== null) {
      const R = s.radius;
      const nominal = latest.current.nominal;
      // Seen from the fixed end, which is the last node when the shape is built backwards.
      const fromFixed = (side: FlexSide): FlexSide => (arc.reversed ? (side === 'left' ? 'right' : 'left') : side);
      const built = (start: PlanPoint, heading: number, side: FlexSide, sweep: number, tail: number) => {
        const nodes = radiusArc(start, heading, R, side, sweep, tail);
        const joint = tail > 0.01 ? (nodes[nodes.length - 2]?.position ?? null) : null;
        setGuide({ start, heading, turn: side === 'left' ? 1 : -1, joint });
        return arc.reversed ? reversedNodes(nodes) : nodes;
      };
      if (arc.kind === 'fixed') {
        // The fixed end moves and the arc with it, still reaching the other end.
        const side = fromFixed(s.side);
        if (target) {
          const aimed = freeEndArc(target.position, target.heading, R, side, arc.sweep, arc.other, nominal);
          return { nodes: built(target.position, target.heading, aimed.side, aimed.sweep, aimed.tail), target };
        }
        const moved = fixedEndArc(pointer, arc.other, R, side, arc.sweep, nominal);
        return { nodes: built(moved.start, moved.heading, side, moved.sweep, moved.tail), target: null };
      }
      if (!target) {
        const wound = freeEndArc(arc.start, arc.heading, R, fromFixed(s.side), arc.sweep, pointer, nominal);
        arc.sweep = wound.sweep;
        s.setDragged(s.extentUnit === 'deg' ? wound.sweep / DEG : R * wound.sweep, fromFixed(wound.side));
        return { nodes: built(arc.start, arc.heading, wound.side, wound.sweep, wound.tail), target: null };
      }
    }
    setGuide(null);
    if (target) return { nodes: snapEnd(current, grab.index, target), target };
    s.unlock();
    return { nodes: moveNode(current, grab.index, pointer), target: null };
  };

  const onMove = (event: PointerEvent) => {
    const run = drag.current;
    if (!run || event.pointerId !== run.pointerId) return;
    if (!run.moved && Math.hypot(event.clientX - run.start.x, event.clientY - run.start.y) < CLICK_SLOP_PX) return;
    run.moved = true;
    const pointer = pointerOnPlane(event.clientX, event.clientY);
    if (!pointer) return;
    const next = reshaped(run, pointer, event.altKey);
    // A shape longer than the piece is not taken: the track stays at the last one that fits.
    if (!fitsNominal(next.nodes, latest.current.nominal)) return;
    run.target = next.target;
    send(run.session.update(next.nodes));
  };

  const end = (dropped: boolean) => {
    const run = drag.current;
    drag.current = null;
    window.removeEventListener('pointermove', onMove, true);
    window.removeEventListener('pointerup', onUp, true);
    window.removeEventListener('pointercancel', onCancel, true);
    setDragged(null);
    setGuide(null);
    holdView(false);
    if (!run || !dropped) return;
    const l = latest.current;
    if (!run.moved) {
      // A click on an inner node takes it out.
      const without = run.grab.kind === 'node' ? removeNode(l.nodes, run.grab.index) : null;
      if (without) send({ path: without, commit: true });
      return;
    }
    const link: [PortReference, PortReference] | null =
      run.target && run.endPort !== null ? [run.target.ref, { track: l.track.id, port: run.endPort }] : null;
    const last = run.session.drop(link);
    if (last) send(last);
    // Joined where it was dropped, the free end leaves the arc; the fixed end keeps its radius.
    if (link && run.arc?.kind !== 'fixed') useFlexShapeStore.getState().unlock();
  };
  const onUp = (event: PointerEvent) => {
    if (drag.current && event.pointerId === drag.current.pointerId) end(true);
  };
  const onCancel = () => end(false);
  useEffect(() => () => end(false), []);

  const insert = (index: number) => (event: ThreeEvent<PointerEvent>) => {
    if (event.button !== 0) return;
    event.stopPropagation();
    holdView(true);
    const release = () => {
      holdView(false);
      window.removeEventListener('pointerup', release, true);
      window.removeEventListener('pointercancel', release, true);
    };
    window.addEventListener('pointerup', release, true);
    window.addEventListener('pointercancel', release, true);
    const next = splitSegment(latest.current.nodes, index);
    if (next) send({ path: next, commit: true });
  };

  const tightest = useMemo(() => flexMinRadius(nodes), [nodes]);
  const labelText = useMemo(() => {
    if (!tightest || !Number.isFinite(tightest.radius)) return null;
    const length = bezierLength(nodes);
    const arcLength = shape.radius !== null ? Math.min(length, arcLengthOf(shape.radius, shape.extent, shape.extentUnit, length)) : length;
    return radiusLabel({
      tightest: tightest.radius,
      unit,
      radius: shape.radius,
      extent: shape.extent,
      extentUnit: shape.extentUnit,
      length,
      arcLength,
      format: (mm, decimals) => format(mm, decimals),
      straightAfter: (l, u) => t('track.flex_radius.straight_after', { length: l, unit: u }),
    });
  }, [tightest, nodes, shape.radius, shape.extent, shape.extentUnit, unit, format, t]);
  const tooTight = tightest !== null && !(track.real_length && track.real_length > 0) && tightest.radius < context.limit;

  const middles = segmentMiddles(nodes);
  const hover = (key: string) => ({
    onPointerOver: (e: ThreeEvent<PointerEvent>) => {
      e.stopPropagation();
      setHovered(key);
    },
    onPointerOut: () => setHovered((h) => (h === key ? null : h)),
    onClick: (e: ThreeEvent<MouseEvent>) => e.stopPropagation(),
  });
  const S = SCENE_PER_MM;
  return (
    <group name="flex-editor" position={[track.position.x * S, track.position.y * S, altitude]} rotation={[0, 0, track.rotation * DEG]}>
      {nodes.slice(1).map((node, i) => (
        <FlexLink key={`link-${i}`} from={(nodes[i] as FlexNode).position} to={node.position} color="#94a3b8" opacity={0.5} />
      ))}
      {nodes.map((node, i) => (
        <group key={`node-${i}`}>
          {(['left', 'right'] as const).map((side) => {
            const handle = side === 'left' ? node.left_handle : node.right_handle;
            if (!handle) return null;
            const key = `handle-${i}-${side}`;
            return (
              <FlexHandleMarker
                key={key}
                name={`flex-${key}`}
                node={node.position}
                handle={handle}
                active={hovered === key || dragged === key}
                onPointerDown={begin({ kind: 'handle', index: i, side })}
                {...hover(key)}
              />
            );
          })}
          <FlexNodeMarker
            name={`flex-node-${i}`}
            at={node.position}
            interior={i > 0 && i < nodes.length - 1}
            hovered={hovered === `node-${i}`}
            dragged={dragged === `node-${i}`}
            onPointerDown={begin({ kind: 'node', index: i })}
            {...hover(`node-${i}`)}
          />
        </group>
      ))}
      {dragged === null
        ? middles.map((at, i) => (
            <FlexPlusButton key={`plus-${i}`} name={`flex-plus-${i}`} at={at} hovered={hovered === `plus-${i}`} onPointerDown={insert(i)} {...hover(`plus-${i}`)} />
          ))
        : null}
      {guide && shape.radius !== null ? <FlexGuide {...guide} radius={shape.radius} /> : null}
      {tightest && labelText ? (
        <Html position={[tightest.at.x * S, tightest.at.y * S, 0]} center zIndexRange={[20, 0]} style={{ pointerEvents: 'none' }}>
          <div
            className={`flex-radius-label${tooTight ? ' too-tight' : ''}`}
            data-testid="flex-radius-label"
            {...(tooTight ? { 'data-too-tight': '', title: t('track.radius_too_tight', { required: format(context.limit), unit, scale: context.scale }) } : {})}
          >
            {labelText}
          </div>
        </Html>
      ) : null}
    </group>
  );
}

function arcLengthOf(radius: number, extent: number | null, unit: 'deg' | 'length', length: number): number {
  if (extent === null) return length;
  return unit === 'deg' ? radius * extent * DEG : extent;
}

const keyOf = (grab: Grab) => (grab.kind === 'node' ? `node-${grab.index}` : `handle-${grab.index}-${grab.side}`);
const NO_NODES: FlexNode[] = [];
const NO_CONNECTIONS: Connection[] = [];
