// The flexible-track editor's markers, in the track's own frame (plan points in mm): node spheres,
// handle cones on their sticks, the links between nodes, the "+" buttons and the circle guide of
// a radius drag.
import { Line } from '@react-three/drei';
import type { ThreeEvent } from '@react-three/fiber';

import type { PlanPoint } from '../geometry';
import { Colors, SCENE_PER_MM } from '../scene';

const S = SCENE_PER_MM;
const ON_TOP = 10;

interface Pointer {
  onPointerDown: (event: ThreeEvent<PointerEvent>) => void;
  onPointerOver: (event: ThreeEvent<PointerEvent>) => void;
  onPointerOut: () => void;
  onClick: (event: ThreeEvent<MouseEvent>) => void;
}

/** A thin stick from one plan point to another. */
export function FlexLink({ from, to, color, opacity }: { from: PlanPoint; to: PlanPoint; color: string; opacity: number }) {
  const dx = (to.x - from.x) * S;
  const dy = (to.y - from.y) * S;
  const length = Math.hypot(dx, dy);
  if (length < 1e-9) return null;
  return (
    <mesh position={[from.x * S + dx / 2, from.y * S + dy / 2, 0]} rotation={[0, 0, Math.atan2(dy, dx) - Math.PI / 2]} renderOrder={ON_TOP} raycast={() => null}>
      <cylinderGeometry args={[0.012, 0.012, length, 6]} />
      <meshBasicMaterial color={color} transparent opacity={opacity} depthTest={false} />
    </mesh>
  );
}

export function FlexNodeMarker({
  name,
  at,
  interior,
  hovered,
  dragged,
  ...pointer
}: Pointer & { name: string; at: PlanPoint; interior: boolean; hovered: boolean; dragged: boolean }) {
  return (
    <group position={[at.x * S, at.y * S, 0]}>
      <mesh name={name} renderOrder={ON_TOP + 1} {...pointer}>
        <sphereGeometry args={[0.06, 16, 12]} />
        <meshStandardMaterial
          color={dragged ? '#ffffff' : Colors.NODE}
          emissive={Colors.NODE}
          emissiveIntensity={hovered || dragged ? 1 : 0.4}
          transparent
          opacity={0.9}
          depthTest={false}
        />
      </mesh>
      {interior ? (
        <mesh position={[0, 0, 0.055]} renderOrder={ON_TOP + 2} raycast={() => null}>
          <boxGeometry args={[0.05, 0.012, 0.006]} />
          <meshBasicMaterial color="#ffffff" depthTest={false} />
        </mesh>
      ) : null}
    </group>
  );
}

export function FlexHandleMarker({
  name,
  node,
  handle,
  active,
  ...pointer
}: Pointer & { name: string; node: PlanPoint; handle: PlanPoint; active: boolean }) {
  const away = Math.atan2(handle.y - node.y, handle.x - node.x) - Math.PI / 2;
  return (
    <>
      <FlexLink from={node} to={handle} color={Colors.CONN_SPHERE} opacity={0.6} />
      <mesh name={name} position={[handle.x * S, handle.y * S, 0]} rotation={[0, 0, away]} renderOrder={ON_TOP + 1} {...pointer}>
        <coneGeometry args={[0.05, 0.15, 12]} />
        <meshStandardMaterial color={Colors.NODE_HANDLE} emissive={Colors.NODE_HANDLE} emissiveIntensity={active ? 1 : 0.4} depthTest={false} transparent />
      </mesh>
    </>
  );
}

export function FlexPlusButton({ name, at, hovered, ...pointer }: Pointer & { name: string; at: PlanPoint; hovered: boolean }) {
  const radius = hovered ? 0.08 : 0.06;
  return (
    <group position={[at.x * S, at.y * S, 0]}>
      <mesh name={name} rotation={[Math.PI / 2, 0, 0]} renderOrder={ON_TOP + 1} {...pointer}>
        <cylinderGeometry args={[radius, radius, 0.04, 24]} />
        <meshStandardMaterial
          color={hovered ? '#34d399' : '#10b981'}
          emissive="#10b981"
          emissiveIntensity={hovered ? 0.8 : 0.4}
          depthTest={false}
          transparent
        />
      </mesh>
      {[0, Math.PI / 2].map((turn) => (
        <mesh key={turn} position={[0, 0, 0.021]} rotation={[0, 0, turn]} renderOrder={ON_TOP + 2} raycast={() => null}>
          <boxGeometry args={[0.07, 0.014, 0.004]} />
          <meshBasicMaterial color="#ffffff" depthTest={false} />
        </mesh>
      ))}
    </group>
  );
}

const GUIDE = '#fbbf24';

/**
 * The whole circle a radius drag runs along, from the fixed end; a ring where the arc gives way to
 * the straight rest.
 */
export function FlexGuide({ start, heading, radius, turn, joint }: { start: PlanPoint; heading: number; radius: number; turn: 1 | -1; joint: PlanPoint | null }) {
  const centre = { x: start.x - Math.sin(heading) * radius * turn, y: start.y + Math.cos(heading) * radius * turn };
  const points: [number, number, number][] = [];
  for (let i = 0; i <= 128; i += 1) {
    const a = (i / 128) * 2 * Math.PI;
    points.push([(centre.x + Math.cos(a) * radius) * S, (centre.y + Math.sin(a) * radius) * S, 0]);
  }
  return (
    <group name="flex-radius-guide">
      <Line points={points} color={GUIDE} lineWidth={1.5} dashed dashSize={0.08} gapSize={0.06} transparent opacity={0.8} depthTest={false} renderOrder={ON_TOP} />
      {joint ? (
        <mesh position={[joint.x * S, joint.y * S, 0]} renderOrder={ON_TOP} raycast={() => null}>
          <ringGeometry args={[0.035, 0.06, 24]} />
          <meshBasicMaterial color={GUIDE} transparent opacity={0.8} depthTest={false} />
        </mesh>
      ) : null}
    </group>
  );
}
