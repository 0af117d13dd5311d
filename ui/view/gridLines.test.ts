import { ShaderLib } from 'three';
import { describe, expect, it } from 'vitest';

import { GRID_MASK_POINTS, GRID_PROGRAM_KEY, gridLinesMaterial, injectGridLines, maskPoints } from './gridLines';

describe('grid lines in the standard material', () => {
  // The chunks the lines hang on come from three's own shaders: a three update that moves them
  // must fail here rather than draw a ground without lines.
  it('finds its places in the shaders of the standard material', () => {
    const shader = { vertexShader: ShaderLib.standard.vertexShader, fragmentShader: ShaderLib.standard.fragmentShader, uniforms: {} };
    injectGridLines(shader, { uGridStrength: { value: 1 } });
    expect(shader.vertexShader).toContain('vGridWorld = (modelMatrix');
    expect(shader.fragmentShader.indexOf('vlInsideMask(vGridWorld.xy)')).toBeGreaterThan(shader.fragmentShader.indexOf('vec4 diffuseColor'));
    expect(shader.uniforms).toHaveProperty('uGridStrength');
  });

  it('shares one program, and takes new colours and outlines as uniforms', () => {
    const { material, update } = gridLinesMaterial({}, { cellColour: '#aaaaaa', sectionColour: '#999999', strength: 1 }, null);
    expect(material.customProgramCacheKey()).toBe(GRID_PROGRAM_KEY);
    const shader = { vertexShader: ShaderLib.standard.vertexShader, fragmentShader: ShaderLib.standard.fragmentShader, uniforms: {} as Record<string, { value: unknown }> };
    material.onBeforeCompile(shader as never, undefined as never);
    update({ cellColour: '#3d5a2a', sectionColour: '#33491f', strength: 0.22 }, { outline: [{ x: 0, y: 0 }, { x: 1, y: 0 }, { x: 0, y: 1 }], clip: true });
    expect(shader.uniforms.uGridStrength?.value).toBe(0.22);
    expect(shader.uniforms.uGridMaskCount?.value).toBe(3);
    expect(shader.uniforms.uGridClip?.value).toBe(true);
    expect(shader.uniforms.uGridHole?.value).toBe(false);
  });

  it('keeps at most 64 outline points, the rest of the array unused', () => {
    const star = Array.from({ length: 70 }, (_, i) => ({ x: i, y: -i }));
    const { points, count } = maskPoints(star);
    expect(count).toBe(GRID_MASK_POINTS);
    expect(points).toHaveLength(GRID_MASK_POINTS);
    expect(points[63]?.toArray()).toEqual([63, -63]);
    expect(maskPoints([{ x: 1, y: 2 }]).points[1]?.toArray()).toEqual([0, 0]);
  });
});
