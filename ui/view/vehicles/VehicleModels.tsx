// The drawn vehicles: the procedural locomotive and wagon, and the three built-in locomotive
// models, which are simple shapes of our own sized to the real vehicles they stand for.
import { RoundedBox } from '@react-three/drei';
import { useMemo } from 'react';

import { Colors, gaugeRatio } from '../scene';
import { builtinModel, builtinModelSize, DEFAULT_WAGON_COLOUR, locomotiveBodyLength, wagonBodyLength, type Representation } from './vehicleLook';

export interface VehicleLook {
  /** Translucent and glowing in its colour: a preview. */
  ghost: boolean;
  /** The colour a ghost glows in, when not its own. */
  ghostColour?: string;
  /** Drawn solid but out of the pointer's way: a composition's preview. */
  inert?: boolean;
  faded: boolean;
  selected: boolean;
  hovered: boolean;
  running: boolean;
}

interface MaterialLook {
  color: string;
  opacity?: number;
  emissive?: string;
  intensity?: number;
}

function Material({ color, opacity = 1, emissive, intensity = 0 }: MaterialLook) {
  return (
    <meshStandardMaterial
      color={color}
      transparent={opacity < 1}
      opacity={opacity}
      depthWrite={opacity >= 1}
      emissive={emissive ?? color}
      emissiveIntensity={emissive ? intensity : 0}
    />
  );
}

/** The glow of a body: a ghost in its given colour, else selection or hover. */
function bodyLook(
  colour: string,
  look: VehicleLook,
  ghostOpacity: number,
  selectedIntensity: number = Colors.INTENSITY_SELECTED,
  ghostIntensity = 0.5,
): MaterialLook {
  if (look.ghost) return { color: colour, opacity: ghostOpacity, emissive: look.ghostColour ?? colour, intensity: ghostIntensity };
  const opacity = look.faded ? Colors.OPACITY_FADED : 1;
  if (look.selected) return { color: colour, opacity, emissive: Colors.SELECTION, intensity: selectedIntensity };
  if (look.hovered) return { color: colour, opacity, emissive: Colors.HIGHLIGHT, intensity: Colors.INTENSITY_HOVERED };
  return { color: colour, opacity };
}

function partOpacity(look: VehicleLook, ghost: number): number {
  if (look.ghost) return ghost;
  return look.faded ? Colors.OPACITY_FADED : 1;
}

function Bogie({ x, z, size, wheelset, look }: { x: number; z: number; size: [number, number, number]; wheelset: number; look: VehicleLook }) {
  const wheelOpacity = partOpacity(look, 0.2);
  return (
    <group position={[x, 0, z]}>
      <mesh castShadow>
        <boxGeometry args={size} />
        <Material color="#64748b" opacity={partOpacity(look, 0.3)} />
      </mesh>
      {[-wheelset, wheelset].flatMap((wx) =>
        [-0.045, 0.045].map((wy) => (
          <mesh key={`${wx}-${wy}`} position={[wx, wy, 0]} rotation={[Math.PI / 2, 0, 0]}>
            <cylinderGeometry args={[0.035, 0.035, 0.015, 16]} />
            <Material color="#cbd5e0" opacity={wheelOpacity} emissive="#475569" intensity={0.8} />
          </mesh>
        )),
      )}
    </group>
  );
}

function Lamps({ half, look }: { half: number; look: VehicleLook }) {
  const glow = look.running ? 2 : 0;
  const opacity = partOpacity(look, 0.8);
  const head = look.running ? (look.ghost ? 1 : 2) : 0;
  const tail = look.running ? (look.ghost ? 0.5 : 1) : 0;
  return (
    <>
      {[0.05, -0.05].map((y, i) => (
        <mesh key={y} position={[half, y, 0.13]}>
          <sphereGeometry args={[0.02, 12, 8]} />
          <Material color="#fef08a" opacity={opacity} emissive="#fef08a" intensity={glow} />
          {i === 0 && head > 0 ? <pointLight intensity={head} distance={1} color="#fef08a" /> : null}
        </mesh>
      ))}
      <mesh position={[-half, 0, 0.13]}>
        <sphereGeometry args={[0.02, 12, 8]} />
        <Material color="#8e1010" opacity={opacity} emissive="#8e1010" intensity={glow} />
        {tail > 0 ? <pointLight intensity={tail} distance={1} color="#ff2020" /> : null}
      </mesh>
    </>
  );
}

/** The default locomotive, in N dimensions scaled by the gauge ratio of its scale. */
export function ProceduralLocomotive({ colour, lengthMm, scale, look }: { colour: string; lengthMm: number | undefined; scale: unknown; look: VehicleLook }) {
  const k = gaugeRatio(scale);
  const body = locomotiveBodyLength(lengthMm, scale);
  const half = body / 2;
  const bogieX = Math.max(half - 0.13, 0.11);
  const cabinX = -Math.min((0.1 * body) / 0.7, Math.max(half - 0.125, 0));
  const windows = { color: '#0f172a', emissive: '#1e293b', intensity: look.running ? 1.5 : 0.3, opacity: look.ghost ? 0.1 : look.faded ? 0.8 * Colors.OPACITY_FADED : 1 };
  return (
    <group scale={[k, k, k]}>
      {[-bogieX, bogieX].map((x) => (
        <Bogie key={x} x={x} z={0.035} size={[0.22, 0.1, 0.04]} wheelset={0.07} look={look} />
      ))}
      <RoundedBox args={[body, 0.18, 0.12]} radius={0.015} position={[0, 0, 0.13]} castShadow receiveShadow>
        <Material {...bodyLook(colour, look, 0.4)} />
      </RoundedBox>
      <group position={[cabinX, 0, 0.23]}>
        <RoundedBox args={[0.25, 0.17, 0.12]} radius={0.02} castShadow>
          <Material {...bodyLook(colour, look, 0.6, 0.8, 0.2)} />
        </RoundedBox>
        {[0.086, -0.086].map((y) => (
          <mesh key={y} position={[0, y, 0]}>
            <boxGeometry args={[0.12, 0.002, 0.06]} />
            <Material {...windows} />
          </mesh>
        ))}
        <mesh position={[0.127, 0, 0]}>
          <boxGeometry args={[0.002, 0.12, 0.06]} />
          <Material {...windows} />
        </mesh>
      </group>
      <Lamps half={half} look={look} />
    </group>
  );
}

export function Wagon({ representation, lengthMm, scale, look }: { representation: Representation; lengthMm: number | undefined; scale: unknown; look: VehicleLook }) {
  const k = gaugeRatio(scale);
  const f = wagonBodyLength(lengthMm, scale);
  const bogieX = Math.max(f / 2 - 0.12 * k, 0);
  const colour = representation.type === 'Default' && representation.color ? representation.color : DEFAULT_WAGON_COLOUR;
  return (
    <group>
      {[-bogieX, bogieX].map((x) => (
        <group key={x} scale={[k, k, k]} position={[x, 0, 0]}>
          <Bogie x={0} z={0.035} size={[0.18, 0.1, 0.04]} wheelset={0.06} look={look} />
        </group>
      ))}
      <RoundedBox args={[f, 0.18 * k, 0.16 * k]} radius={0.015 * k} position={[0, 0, 0.15 * k]} castShadow receiveShadow>
        <Material {...bodyLook(colour, look, 0.3)} />
      </RoundedBox>
    </group>
  );
}

// The shapes of the built-in models, in parts of their length, width and height.
const MODEL_PARTS: Record<string, { colour: string; parts: { at: [number, number]; size: [number, number, number]; colour?: string; round?: boolean }[] }> = {
  BB67000: {
    colour: '#3b5b92',
    parts: [
      { at: [0, 0.5], size: [0.96, 0.9, 0.62] },
      { at: [0.18, 0.82], size: [0.3, 0.6, 0.08], colour: '#d1d5db' },
      { at: [0, 0.12], size: [1, 0.8, 0.2], colour: '#1f2937' },
    ],
  },
  'EAD-X': {
    colour: '#b91c1c',
    parts: [
      { at: [0, 0.5], size: [1, 0.95, 0.66] },
      { at: [0, 0.62], size: [0.9, 0.97, 0.16], colour: '#f5f5dc' },
      { at: [0, 0.12], size: [0.95, 0.8, 0.2], colour: '#1f2937' },
    ],
  },
  '141-R': {
    colour: '#111827',
    parts: [
      // Built with its smoke box at -x, as the real model is authored the other way round.
      { at: [-0.12, 0.56], size: [0.62, 0.55, 0.5], round: true },
      { at: [0.24, 0.6], size: [0.16, 0.9, 0.7], colour: '#1f2937' },
      { at: [0.4, 0.45], size: [0.18, 0.85, 0.55], colour: '#374151' },
      { at: [-0.38, 0.88], size: [0.05, 0.12, 0.16], colour: '#000000' },
      { at: [0, 0.15], size: [1, 0.7, 0.22], colour: '#7f1d1d' },
    ],
  },
};

/** A built-in model: its own shapes scaled to the real size at the scale, facing +x. */
export function BuiltinLocomotive({ model, scale, look }: { model: string | undefined; scale: unknown; look: VehicleLook }) {
  const info = builtinModel(model);
  const [length, width, height] = builtinModelSize(info.id, scale);
  const shape = MODEL_PARTS[info.id] ?? (MODEL_PARTS.BB67000 as (typeof MODEL_PARTS)[string]);
  const material = (colour: string) => bodyLook(colour, look, 0.4);
  const parts = useMemo(() => shape.parts, [shape]);
  return (
    <group name={`model-${info.id}`} rotation={[0, 0, info.backwards ? Math.PI : 0]}>
      {parts.map((part, i) => (
        <mesh
          key={i}
          position={[part.at[0] * length, 0, part.at[1] * height]}
          rotation={part.round ? [0, 0, Math.PI / 2] : [0, 0, 0]}
          castShadow
          receiveShadow
        >
          {part.round ? (
            <cylinderGeometry args={[(part.size[2] * height) / 2, (part.size[2] * height) / 2, part.size[0] * length, 16]} />
          ) : (
            <boxGeometry args={[part.size[0] * length, part.size[1] * width, part.size[2] * height]} />
          )}
          <Material {...material(part.colour ?? shape.colour)} />
        </mesh>
      ))}
    </group>
  );
}
