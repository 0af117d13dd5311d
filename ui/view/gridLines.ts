// Grid lines drawn by the material itself, so that they lie on whatever surface carries them (the
// plain ground, the relief) and stay one pixel wide at any zoom; with an outline that cuts the
// surface away inside or outside it, or dims what lies outside.
import { Color, MeshStandardMaterial, Vector2, type WebGLProgramParametersWithUniforms } from 'three';

import type { Point2 } from './baseboard/baseboardGeometry';

/** One program for every material with grid lines: the colours and the outline are uniforms. */
export const GRID_PROGRAM_KEY = 'vl-grid-lines';
export const GRID_MASK_POINTS = 64;

export interface GridLineStyle {
  cellColour: string;
  sectionColour: string;
  strength: number;
  /** Scene units. */
  cellSize?: number;
  sectionSize?: number;
  fadeDistance?: number;
}

export interface GridMask {
  /** Scene units; the first 64 points (even-odd rule). */
  outline: readonly Point2[];
  /** Cut away what lies inside (where another surface takes its place). */
  hole?: boolean;
  /** Cut away what lies outside. */
  clip?: boolean;
  /** Mix what lies outside towards a colour. */
  dim?: { colour: string; amount: number } | null;
}

interface GridUniforms {
  uGridCell: { value: Color };
  uGridSection: { value: Color };
  uGridStrength: { value: number };
  uGridCellSize: { value: number };
  uGridSectionSize: { value: number };
  uGridFade: { value: number };
  uGridMask: { value: Vector2[] };
  uGridMaskCount: { value: number };
  uGridHole: { value: boolean };
  uGridClip: { value: boolean };
  uGridDimColour: { value: Color };
  uGridDim: { value: number };
}

const VERTEX_HEAD = /* glsl */ `#include <common>
varying vec3 vGridWorld;`;

const VERTEX_BODY = /* glsl */ `#include <project_vertex>
vGridWorld = (modelMatrix * vec4(transformed, 1.0)).xyz;`;

const FRAGMENT_HEAD = /* glsl */ `#include <common>
uniform vec3 uGridCell;
uniform vec3 uGridSection;
uniform float uGridStrength;
uniform float uGridCellSize;
uniform float uGridSectionSize;
uniform float uGridFade;
uniform vec2 uGridMask[${GRID_MASK_POINTS}];
uniform int uGridMaskCount;
uniform bool uGridHole;
uniform bool uGridClip;
uniform vec3 uGridDimColour;
uniform float uGridDim;
varying vec3 vGridWorld;
float vlGridLine(vec2 p, float size) {
  vec2 q = p / size;
  vec2 g = abs(fract(q - 0.5) - 0.5) / max(fwidth(q), vec2(1e-5));
  return 1.0 - min(min(g.x, g.y), 1.0);
}
bool vlInsideMask(vec2 p) {
  bool inside = false;
  for (int i = 0; i < ${GRID_MASK_POINTS}; i++) {
    if (i >= uGridMaskCount) break;
    vec2 a = uGridMask[i];
    vec2 b = uGridMask[i == 0 ? uGridMaskCount - 1 : i - 1];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}`;

const FRAGMENT_BODY = /* glsl */ `#include <color_fragment>
{
  bool vlInside = uGridMaskCount >= 3 ? vlInsideMask(vGridWorld.xy) : true;
  if (uGridMaskCount >= 3 && ((uGridHole && vlInside) || (uGridClip && !vlInside))) discard;
  float vlCell = vlGridLine(vGridWorld.xy, uGridCellSize);
  float vlSection = vlGridLine(vGridWorld.xy, uGridSectionSize);
  float vlFade = 1.0 - smoothstep(uGridFade * 0.5, uGridFade, distance(cameraPosition, vGridWorld));
  vec3 vlLine = vlSection > 0.0 ? uGridSection : uGridCell;
  diffuseColor.rgb = mix(diffuseColor.rgb, vlLine, max(vlCell, vlSection) * uGridStrength * vlFade);
  if (!vlInside) diffuseColor.rgb = mix(diffuseColor.rgb, uGridDimColour, uGridDim);
}`;

/** Adds the grid lines to a shader of the standard material; fails loudly when the chunks moved. */
export function injectGridLines(shader: Pick<WebGLProgramParametersWithUniforms, 'vertexShader' | 'fragmentShader' | 'uniforms'>, uniforms: object) {
  const replace = (source: string, chunk: string, by: string) => {
    if (!source.includes(chunk)) throw new Error(`The grid lines need ${chunk} in the shader`);
    return source.replace(chunk, by);
  };
  shader.vertexShader = replace(replace(shader.vertexShader, '#include <common>', VERTEX_HEAD), '#include <project_vertex>', VERTEX_BODY);
  shader.fragmentShader = replace(replace(shader.fragmentShader, '#include <common>', FRAGMENT_HEAD), '#include <color_fragment>', FRAGMENT_BODY);
  Object.assign(shader.uniforms, uniforms);
}

/** The outline as the shader reads it: at most 64 points, the rest of the array unused. */
export function maskPoints(outline: readonly Point2[] | null | undefined, target: Vector2[] = []): { points: Vector2[]; count: number } {
  while (target.length < GRID_MASK_POINTS) target.push(new Vector2());
  const count = Math.min(outline?.length ?? 0, GRID_MASK_POINTS);
  for (let i = 0; i < GRID_MASK_POINTS; i += 1) {
    const p = i < count ? (outline as readonly Point2[])[i] as Point2 : { x: 0, y: 0 };
    (target[i] as Vector2).set(p.x, p.y);
  }
  return { points: target, count };
}

export interface GridLinesMaterial {
  material: MeshStandardMaterial;
  /** New colours or outline without a new program. */
  update(style: GridLineStyle, mask: GridMask | null): void;
}

export function gridLinesMaterial(parameters: ConstructorParameters<typeof MeshStandardMaterial>[0], style: GridLineStyle, mask: GridMask | null): GridLinesMaterial {
  const material = new MeshStandardMaterial(parameters);
  const uniforms: GridUniforms = {
    uGridCell: { value: new Color() },
    uGridSection: { value: new Color() },
    uGridStrength: { value: 0 },
    uGridCellSize: { value: 1 },
    uGridSectionSize: { value: 5 },
    uGridFade: { value: 50 },
    uGridMask: { value: maskPoints(null).points },
    uGridMaskCount: { value: 0 },
    uGridHole: { value: false },
    uGridClip: { value: false },
    uGridDimColour: { value: new Color() },
    uGridDim: { value: 0 },
  };
  material.onBeforeCompile = (shader) => injectGridLines(shader, uniforms);
  material.customProgramCacheKey = () => GRID_PROGRAM_KEY;
  const update = (next: GridLineStyle, nextMask: GridMask | null) => {
    uniforms.uGridCell.value.set(next.cellColour);
    uniforms.uGridSection.value.set(next.sectionColour);
    uniforms.uGridStrength.value = next.strength;
    uniforms.uGridCellSize.value = next.cellSize ?? 1;
    uniforms.uGridSectionSize.value = next.sectionSize ?? 5;
    uniforms.uGridFade.value = next.fadeDistance ?? 50;
    uniforms.uGridMaskCount.value = maskPoints(nextMask?.outline, uniforms.uGridMask.value).count;
    uniforms.uGridHole.value = Boolean(nextMask?.hole);
    uniforms.uGridClip.value = Boolean(nextMask?.clip);
    uniforms.uGridDimColour.value.set(nextMask?.dim?.colour ?? '#000000');
    uniforms.uGridDim.value = nextMask?.dim?.amount ?? 0;
  };
  update(style, mask);
  return { material, update };
}
