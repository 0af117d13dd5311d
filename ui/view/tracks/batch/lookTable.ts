// The looks of every batched path in one float texture: six texels per slot (rails colour and
// shown flag, rails emissive; sleepers colour and flag, sleepers emissive; block band colour and
// flag, band emissive). A change of selection or occupancy writes a few texels instead of
// rebuilding or adding meshes, and one material draws every track of a kind.
import { Color, DataTexture, FloatType, MeshStandardMaterial, NearestFilter, RGBAFormat, type MeshStandardMaterialParameters } from 'three';

import type { Look } from '../trackLook';

export const SLOTS_PER_ROW = 512;
export const TEXELS_PER_SLOT = 6;

export type LookPart = 'rail' | 'sleeper' | 'band';
const PART_TEXEL: Record<LookPart, number> = { rail: 0, sleeper: 2, band: 4 };

/** Where a slot's look of a part sits in the table's data: the colour texel's first float. */
export function lookOffset(slot: number, part: LookPart): number {
  const row = Math.floor(slot / SLOTS_PER_ROW);
  const column = (slot % SLOTS_PER_ROW) * TEXELS_PER_SLOT + PART_TEXEL[part];
  return (row * SLOTS_PER_ROW * TEXELS_PER_SLOT + column) * 4;
}

const scratch = new Color();

export class LookTable {
  texture: DataTexture;
  private rows: number;

  constructor(slots = 0) {
    this.rows = Math.max(1, Math.ceil(slots / SLOTS_PER_ROW));
    this.texture = LookTable.make(this.rows);
  }

  private static make(rows: number): DataTexture {
    const data = new Float32Array(rows * SLOTS_PER_ROW * TEXELS_PER_SLOT * 4);
    const texture = new DataTexture(data, SLOTS_PER_ROW * TEXELS_PER_SLOT, rows, RGBAFormat, FloatType);
    texture.minFilter = NearestFilter;
    texture.magFilter = NearestFilter;
    texture.needsUpdate = true;
    return texture;
  }

  private get data(): Float32Array {
    return this.texture.image.data as Float32Array;
  }

  /** Room for `slots`; a larger table is a new texture, so the old one is let go. */
  reserve(slots: number): void {
    const rows = Math.max(1, Math.ceil(slots / SLOTS_PER_ROW));
    if (rows <= this.rows) return;
    const next = LookTable.make(rows);
    (next.image.data as Float32Array).set(this.data);
    this.texture.dispose();
    this.texture = next;
    this.rows = rows;
  }

  /** A part's look, or null to hide it; true when the table changed. */
  set(slot: number, part: LookPart, look: Pick<Look, 'color' | 'emissive' | 'intensity'> | null): boolean {
    const at = lookOffset(slot, part);
    const data = this.data;
    const values = [0, 0, 0, 0, 0, 0, 0, 0];
    if (look) {
      scratch.set(look.color);
      values[0] = scratch.r;
      values[1] = scratch.g;
      values[2] = scratch.b;
      values[3] = 1;
      scratch.set(look.emissive).multiplyScalar(look.intensity);
      values[4] = scratch.r;
      values[5] = scratch.g;
      values[6] = scratch.b;
    }
    let changed = false;
    for (let i = 0; i < 8; i += 1) {
      if (data[at + i] !== values[i]) {
        data[at + i] = values[i] as number;
        changed = true;
      }
    }
    if (changed) this.texture.needsUpdate = true;
    return changed;
  }

  dispose(): void {
    this.texture.dispose();
  }
}

/**
 * A standard material that takes its colour and emissive from the table by the vertex's (or
 * instance's) `slot`, and drops the triangles of a hidden slot.
 */
export function batchedMaterial(table: { texture: DataTexture }, part: LookPart, parameters: MeshStandardMaterialParameters): MeshStandardMaterial {
  const material = new MeshStandardMaterial(parameters);
  const looks = { value: table.texture };
  material.userData.looks = looks;
  material.onBeforeCompile = (shader) => {
    shader.uniforms.looks = looks;
    shader.vertexShader = shader.vertexShader
      .replace(
        '#include <common>',
        `#include <common>
attribute float slot;
uniform highp sampler2D looks;
varying vec3 vLookColor;
varying vec3 vLookEmissive;`,
      )
      .replace(
        '#include <begin_vertex>',
        `#include <begin_vertex>
int lookSlot = int(slot + 0.5);
ivec2 lookAt = ivec2((lookSlot % ${SLOTS_PER_ROW}) * ${TEXELS_PER_SLOT} + ${PART_TEXEL[part]}, lookSlot / ${SLOTS_PER_ROW});
vec4 lookColor = texelFetch(looks, lookAt, 0);
vLookColor = lookColor.rgb;
vLookEmissive = texelFetch(looks, lookAt + ivec2(1, 0), 0).rgb;
if (lookColor.a < 0.5) transformed = vec3(0.0);`,
      );
    shader.fragmentShader = shader.fragmentShader
      .replace(
        '#include <common>',
        `#include <common>
varying vec3 vLookColor;
varying vec3 vLookEmissive;`,
      )
      .replace('vec4 diffuseColor = vec4( diffuse, opacity );', 'vec4 diffuseColor = vec4( vLookColor, opacity );')
      .replace('vec3 totalEmissiveRadiance = emissive;', 'vec3 totalEmissiveRadiance = vLookEmissive;');
  };
  material.customProgramCacheKey = () => `velmora-batched-${part}`;
  return material;
}

/** Points the material at the table's current texture (after the table grew). */
export function pointAtTable(material: MeshStandardMaterial, table: LookTable): void {
  const looks = material.userData.looks as { value: DataTexture } | undefined;
  if (looks) looks.value = table.texture;
}
