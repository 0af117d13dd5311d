// A material that takes each instance's look from its attributes: a colour that multiplies the
// material's own (a file model keeps its textures), a glow added to its own, an opacity, and the
// stretch that pushes the two halves of a rounded body apart to the vehicle's length. The shadow
// pass stretches the same way, so a long body casts a long shadow.
import { MeshDepthMaterial, RGBADepthPacking, type Material, type MeshStandardMaterial, type WebGLProgramParametersWithUniforms } from 'three';

const STRETCH = `
#include <begin_vertex>
transformed.x += sign(transformed.x) * stretch;`;

function withStretch(shader: WebGLProgramParametersWithUniforms): void {
  shader.vertexShader = shader.vertexShader
    .replace('#include <common>', '#include <common>\nattribute float stretch;')
    .replace('#include <begin_vertex>', STRETCH);
}

/** Turns a standard material into one drawn by the instances' looks; the material is changed in place. */
export function lookMaterial<M extends MeshStandardMaterial>(material: M, key: string): M {
  material.onBeforeCompile = (shader) => {
    withStretch(shader);
    shader.vertexShader = shader.vertexShader
      .replace(
        '#include <common>',
        `#include <common>
attribute vec3 lookColor;
attribute vec3 lookEmissive;
attribute float lookOpacity;
varying vec3 vLookColor;
varying vec3 vLookEmissive;
varying float vLookOpacity;`,
      )
      .replace(
        '#include <begin_vertex>',
        `#include <begin_vertex>
vLookColor = lookColor;
vLookEmissive = lookEmissive;
vLookOpacity = lookOpacity;`,
      );
    shader.fragmentShader = shader.fragmentShader
      .replace(
        '#include <common>',
        `#include <common>
varying vec3 vLookColor;
varying vec3 vLookEmissive;
varying float vLookOpacity;`,
      )
      .replace('vec4 diffuseColor = vec4( diffuse, opacity );', 'vec4 diffuseColor = vec4( diffuse * vLookColor, opacity * vLookOpacity );')
      .replace('vec3 totalEmissiveRadiance = emissive;', 'vec3 totalEmissiveRadiance = emissive + vLookEmissive;');
  };
  material.customProgramCacheKey = () => `velmora-vehicle-${key}`;
  return material;
}

/** The depth material of a stretched shape's shadow. */
export function stretchedDepthMaterial(): Material {
  const material = new MeshDepthMaterial({ depthPacking: RGBADepthPacking });
  material.onBeforeCompile = withStretch;
  material.customProgramCacheKey = () => 'velmora-vehicle-depth';
  return material;
}
