// Work a frame needs done before the renderer sorts out what it draws: what a listener changes
// then (instance buffers, counts) is drawn in the same frame, for every camera the scene is drawn
// with (the view's own frames, a capture, a benchmark's).
import type { Camera, Scene, WebGLRenderer } from 'three';

export type BeforeRender = (renderer: WebGLRenderer, camera: Camera) => void;

const listeners = new WeakMap<Scene, Set<BeforeRender>>();

/** Calls `listener` at the start of every render of `scene`; answers how to stop. */
export function onSceneRender(scene: Scene, listener: BeforeRender): () => void {
  let set = listeners.get(scene);
  if (!set) {
    const own = new Set<BeforeRender>();
    const previous = scene.onBeforeRender.bind(scene);
    scene.onBeforeRender = (renderer, s, camera, geometry, material, group) => {
      previous(renderer, s, camera, geometry, material, group);
      for (const call of own) call(renderer, camera);
    };
    listeners.set(scene, own);
    set = own;
  }
  set.add(listener);
  return () => set.delete(listener);
}
