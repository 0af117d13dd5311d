// The layout view: one WebGL canvas showing the layout in 3D (perspective, orbit) or as a plan
// (orthographic, looking down), with its lights, sky, ground, cameras and saved camera.
import { OrbitControls, OrthographicCamera, PerspectiveCamera, Sky } from '@react-three/drei';
import { Canvas, useFrame, useThree } from '@react-three/fiber';
import { useEffect, useLayoutEffect, useMemo, useRef, type ReactNode } from 'react';
import {
  Group,
  OrthographicCamera as ThreeOrthographic,
  PCFShadowMap,
  PerspectiveCamera as ThreePerspective,
  Vector3,
  type DirectionalLight,
  type Mesh,
  type Object3D,
} from 'three';
import type { OrbitControls as OrbitControlsImpl } from 'three-stdlib';

import { useEditState } from '../state/edit/EditProvider';
import { invoke } from '../state/bridge';
import { cameraRestoreStep, VIEW_CAMERA_NAMES } from './cameraRestore';
import { easeInOutCubic, FIT_SECONDS, interpolateZoom, perspectiveFit, planFit } from './cameraFit';
import { followShift, laidTracks, outsideView } from './cameraFollow';
import { dragZoomSpeed, wheelZoomSpeed } from './cameraZoom';
import { portPose, toWorld, type PlacedTrack, type ViewCatalogue } from './geometry';
import { groundState } from './ground';
import { Ground } from './GroundPlane';
import { LoadOverlay } from './LoadOverlay';
import { DEFAULT_LABEL_OPTIONS, type LabelOptions } from './labelOptions';

export { DEFAULT_LABEL_OPTIONS, type LabelOptions };
import { shadowSetup, trackBounds } from './shadowFrustum';
import { FlexEditor } from './flex/FlexEditor';
import { GroupMoveGizmo } from './placement/GroupMoveGizmo';
import { ViewInteraction } from './selection/ViewInteraction';
import { SuggestionController } from './suggestions/SuggestionController';
import { TrackGhost } from './placement/TrackGhost';
import { SceneryLayer } from './scenery/SceneryLayer';
import { SceneryMoveGizmo } from './scenery/SceneryMoveGizmo';
import { ScenePointEditor } from './scenery/ScenePointEditor';
import { SceneryTool } from './scenery/SceneryTool';
import { TrackGroup } from './tracks/TrackGroup';
import { VehicleLayer } from './vehicles/VehicleLayer';
import { ViewOptionsContext, type ProjectUnits } from './tracks/ViewOptions';
import { captureSize, registerCapture, sceneNames, threeContext } from './viewContext';
import { viewAtRest, type ViewRest } from './viewRest';

export interface CameraState {
  is_3d: boolean;
  position: [number, number, number];
  target: [number, number, number];
  zoom: number;
}

export interface TrackCanvasProps {
  is3D: boolean;
  isLightMode: boolean;
  tracks: PlacedTrack[];
  infra: ViewCatalogue & { levels?: unknown };
  visibleTrackIds: Set<number> | null;
  visibleLevelAltitudes: number[];
  showLabels?: Partial<LabelOptions>;
  fitVersion: number;
  restoreCameraVersion?: number;
  restoreCameraState?: CameraState | null;
  onToggleTurnout?: (trackId: number) => void;
  children?: ReactNode;
}

export function TrackCanvas(props: TrackCanvasProps) {
  const container = useRef<HTMLDivElement>(null);
  const controls = useRef<OrbitControlsImpl | null>(null);
  const positioning = useEditState((s) => s.isLocoPositioning || s.assigningLocoId !== null);

  useEffect(() => {
    container.current?.focus();
    const element = container.current;
    if (!element) return undefined;
    // The wheel zooms one way, and the other way while Ctrl is held, by a step of its own; a
    // press starts a drag, whose zoom takes the drag's small steps.
    const onWheel = (event: WheelEvent) => {
      if (controls.current) controls.current.zoomSpeed = wheelZoomSpeed(event.ctrlKey);
    };
    const onPress = () => {
      if (controls.current) controls.current.zoomSpeed = dragZoomSpeed();
    };
    element.addEventListener('wheel', onWheel, { capture: true, passive: true });
    element.addEventListener('pointerdown', onPress, { capture: true, passive: true });
    return () => {
      element.removeEventListener('wheel', onWheel, { capture: true });
      element.removeEventListener('pointerdown', onPress, { capture: true });
    };
  }, []);

  return (
    <div
      ref={container}
      className="track-canvas"
      data-testid="track-canvas"
      tabIndex={0}
      style={{ position: 'absolute', inset: 0, isolation: 'isolate', outline: 'none', cursor: positioning ? 'crosshair' : undefined }}
    >
      {/* Drawn only when something changed: a view redrawn sixty times a second while nothing moves
          takes the page's time from the bridge and the user's battery. */}
      <Canvas frameloop="demand" shadows={{ type: PCFShadowMap }} gl={{ antialias: true, alpha: true, preserveDrawingBuffer: true }}>
        <Scene {...props} controls={controls} />
      </Canvas>
      <LoadOverlay />
    </div>
  );
}

function Scene({
  is3D,
  isLightMode,
  tracks,
  infra,
  visibleTrackIds,
  visibleLevelAltitudes,
  fitVersion,
  restoreCameraVersion = 0,
  restoreCameraState = null,
  onToggleTurnout,
  showLabels,
  controls,
  children,
}: TrackCanvasProps & { controls: React.MutableRefObject<OrbitControlsImpl | null> }) {
  const metadata = useEditState((s) => s.projectMetadata) as ProjectUnits | null;
  const options = useMemo(
    () => ({ labels: { ...DEFAULT_LABEL_OPTIONS, ...showLabels }, isLightMode, metadata }),
    [showLabels, isLightMode, metadata],
  );
  const { gl, scene, camera, size, invalidate, get } = useThree();
  const fitGroup = useRef<Group>(null);
  const light = useRef<DirectionalLight>(null);

  useEffect(() => {
    threeContext.current = { camera, size: { width: size.width, height: size.height }, gl };
  }, [camera, size.width, size.height, gl]);

  useEffect(() => {
    registerCapture(() => {
      try {
        gl.render(scene, camera);
        const canvas = gl.domElement;
        const target = captureSize(canvas.width, canvas.height);
        if (!target) return null;
        if (target.width === canvas.width) return canvas.toDataURL('image/png');
        const scaled = document.createElement('canvas');
        scaled.width = target.width;
        scaled.height = target.height;
        scaled.getContext('2d')?.drawImage(canvas, 0, 0, target.width, target.height);
        return scaled.toDataURL('image/png');
      } catch (error) {
        console.error('Failed to capture the 3D view:', error);
        return null;
      }
    });
    const names = () => sceneNames(scene);
    const automation = globalThis as {
      __velmoraScene?: () => string[];
      __velmoraRedraw?: () => void;
      __velmoraCamera?: () => { name: string; position: number[] };
      __velmoraView?: () => { gl: typeof gl; scene: typeof scene; camera: typeof camera };
      __velmoraViewAtRest?: () => ViewRest;
    };
    automation.__velmoraScene = names;
    automation.__velmoraViewAtRest = () => viewAtRest(get());
    automation.__velmoraRedraw = invalidate;
    automation.__velmoraCamera = () => ({ name: camera.name, position: camera.position.toArray() });
    // The renderer, scene and camera, for the window's benchmark (draws and frame times).
    automation.__velmoraView = () => ({ gl, scene, camera });
    return () => {
      registerCapture(null);
      delete automation.__velmoraScene;
      delete automation.__velmoraRedraw;
      delete automation.__velmoraCamera;
      delete automation.__velmoraView;
      delete automation.__velmoraViewAtRest;
    };
  }, [gl, scene, camera, invalidate, get]);

  const visibleTracks = useMemo(
    () => (visibleTrackIds ? tracks.filter((t) => visibleTrackIds.has(t.id)) : tracks),
    [tracks, visibleTrackIds],
  );
  const ground = useMemo(() => groundState(tracks, visibleTracks, visibleLevelAltitudes), [tracks, visibleTracks, visibleLevelAltitudes]);
  const shadow = useMemo(() => shadowSetup(trackBounds(tracks, infra, ground.z)), [tracks, infra, ground.z]);

  useEffect(() => {
    const l = light.current;
    if (!l) return;
    l.position.set(...shadow.lightPosition);
    l.target.position.set(...shadow.target);
    l.target.updateMatrixWorld();
    const cam = l.shadow.camera;
    cam.left = -shadow.halfSize;
    cam.right = shadow.halfSize;
    cam.top = shadow.halfSize;
    cam.bottom = -shadow.halfSize;
    cam.near = shadow.near;
    cam.far = shadow.far;
    cam.updateProjectionMatrix();
    if (l.shadow.mapSize.x !== shadow.mapSize) {
      l.shadow.mapSize.set(shadow.mapSize, shadow.mapSize);
      l.shadow.map?.dispose();
      l.shadow.map = null;
    }
    invalidate();
  }, [shadow, invalidate]);

  // A saved camera of the kind shown is applied once the view's own camera is in place; one of
  // the other kind is ignored.
  const restored = useRef(0);
  useEffect(() => {
    const step = cameraRestoreStep({
      version: restoreCameraVersion,
      handledVersion: restored.current,
      hasState: restoreCameraState !== null,
      savedIs3D: restoreCameraState?.is_3d === true,
      is3D,
      currentCameraName: camera.name,
    });
    if (step === 'none' || step === 'wait' || !restoreCameraState) return;
    restored.current = restoreCameraVersion;
    if (step === 'skip') return;
    camera.position.set(...restoreCameraState.position);
    controls.current?.target.set(...restoreCameraState.target);
    if (camera instanceof ThreeOrthographic) {
      camera.zoom = restoreCameraState.zoom;
      camera.updateProjectionMatrix();
    }
    controls.current?.update();
    invalidate();
  }, [restoreCameraVersion, restoreCameraState, camera, is3D, controls, invalidate]);

  useCameraFit(fitVersion, fitGroup, controls, is3D, restoreCameraVersion);
  useFollowLaidTracks(tracks, infra, controls);

  const saveCamera = () => {
    const target = controls.current?.target ?? new Vector3();
    const zoom = (camera as { zoom?: number }).zoom ?? 30;
    invoke('set_camera_state', {
      cameraState: { is_3d: is3D, position: camera.position.toArray(), target: target.toArray(), zoom },
    }).catch(() => {});
  };

  return (
    <>
      <ambientLight intensity={isLightMode ? 0.8 : 0.4} />
      <directionalLight ref={light} castShadow intensity={isLightMode ? 1.5 : 1.2} />
      <pointLight position={[-10, 10, -10]} color="#3b82f6" intensity={isLightMode ? 0.5 : 0.3} />
      <pointLight position={[10, 5, 10]} color="#10b981" intensity={isLightMode ? 0.4 : 0.2} />
      {is3D ? (
        <PerspectiveCamera name={VIEW_CAMERA_NAMES.perspective} makeDefault fov={15} up={[0, 0, 1]} position={[5, -15, 7]} />
      ) : (
        <OrthographicCamera name={VIEW_CAMERA_NAMES.plan} makeDefault up={[0, 1, 0]} position={[0, 0, 20]} zoom={30} />
      )}
      {is3D ? (
        <OrbitControls
          key="orbit-3d"
          ref={controls}
          makeDefault
          enablePan
          enableZoom
          enableRotate
          enableDamping={false}
          target={[1.5, 0, 0]}
          maxPolarAngle={Math.PI / 2}
          screenSpacePanning={false}
          zoomSpeed={dragZoomSpeed()}
          onEnd={saveCamera}
        />
      ) : (
        <OrbitControls
          key="orbit-plan"
          ref={controls}
          makeDefault
          enablePan
          enableZoom
          enableRotate={false}
          enableDamping={false}
          target={[0, 0, 0]}
          minZoom={5}
          maxZoom={1000}
          zoomSpeed={dragZoomSpeed()}
          onEnd={saveCamera}
        />
      )}
      <Ground z={ground.z} seeThrough={ground.seeThrough} light={isLightMode} />
      <ViewOptionsContext.Provider value={options}>
        <group ref={fitGroup} name="fit-group">
          <TrackGroup tracks={visibleTracks} infra={infra} isLightMode={isLightMode} {...(onToggleTurnout ? { onToggleTurnout } : {})} />
          <SceneryLayer groundLowered={ground.z < 0} />
          {children}
        </group>
        <VehicleLayer tracks={tracks} infra={infra} visibleTrackIds={visibleTrackIds} />
        <TrackGhost tracks={visibleTracks} infra={infra} visibleTrackIds={visibleTrackIds} />
        <GroupMoveGizmo tracks={visibleTracks} infra={infra} visibleTrackIds={visibleTrackIds} />
        <ViewInteraction tracks={visibleTracks} infra={infra} visibleTrackIds={null} isLightMode={isLightMode} />
        <SuggestionController tracks={tracks} infra={infra} visibleTrackIds={visibleTrackIds} />
        <FlexEditor tracks={tracks} infra={infra} visibleTrackIds={visibleTrackIds} />
        <SceneryTool />
        <SceneryMoveGizmo />
        <ScenePointEditor />
      </ViewOptionsContext.Provider>
      <ZUpSky />
      <color attach="background" args={[isLightMode ? '#bae6fd' : '#a5f3fc']} />
    </>
  );
}

/** The sky with its zenith on z, the sun at (5, 5, 40). */
function ZUpSky() {
  const sky = useRef<Mesh>(null);
  useLayoutEffect(() => {
    const material = sky.current?.material as { uniforms?: { up?: { value: Vector3 } } } | undefined;
    material?.uniforms?.up?.value.set(0, 0, 1);
  }, []);
  return <Sky ref={sky as never} sunPosition={[5, 5, 40]} />;
}

function collectPoints(root: Object3D): Vector3[] {
  const points: Vector3[] = [];
  root.updateMatrixWorld(true);
  root.traverse((object) => {
    const mesh = object as Object3D & { geometry?: { boundingBox: unknown; computeBoundingBox(): void }; isMesh?: boolean };
    if (!mesh.isMesh || !mesh.geometry || !object.visible || object.name === 'track-hitbox') return;
    const geometry = mesh.geometry as unknown as { boundingBox: { min: Vector3; max: Vector3 } | null; computeBoundingBox(): void };
    if (!geometry.boundingBox) geometry.computeBoundingBox();
    const box = geometry.boundingBox;
    if (!box) return;
    for (const x of [box.min.x, box.max.x]) {
      for (const y of [box.min.y, box.max.y]) {
        for (const zz of [box.min.z, box.max.z]) points.push(new Vector3(x, y, zz).applyMatrix4(object.matrixWorld));
      }
    }
  });
  return points;
}

/** A piece laid out of sight brings the view, moved along the ground, to centre on it. */
function useFollowLaidTracks(tracks: PlacedTrack[], infra: ViewCatalogue, controls: React.MutableRefObject<OrbitControlsImpl | null>) {
  const { camera, invalidate } = useThree();
  const known = useRef<Set<number> | null>(null);
  useEffect(() => {
    const ids = tracks.map((t) => t.id);
    const laid = laidTracks(known.current, ids);
    known.current = new Set(ids);
    const orbit = controls.current;
    if (laid.length === 0 || !orbit) return;
    const byId = new Map(tracks.map((t) => [t.id, t]));
    const ends: Vector3[] = [];
    for (const id of laid) {
      const track = byId.get(id);
      const ports = track ? (infra.definitions?.[String(track.definition)] as { ports?: number[] } | undefined)?.ports ?? [] : [];
      for (const port of ports) {
        const pose = track ? portPose(track, port, infra) : null;
        if (track && pose) ends.push(toWorld(track, pose.position));
      }
    }
    camera.updateMatrixWorld();
    const away = ends.filter((p) => outsideView(p.clone().project(camera)));
    const last = away[away.length - 1];
    if (!last) return;
    const shift = followShift(last, orbit.target);
    camera.position.x += shift.x;
    camera.position.y += shift.y;
    orbit.target.x += shift.x;
    orbit.target.y += shift.y;
    orbit.update();
    invalidate();
  }, [tracks, infra, controls, camera, invalidate]);
}

const FIT_RETRIES = 30;
const FIT_RETRY_MS = 100;

/** Each new fit request moves the camera over 0.6 s to frame everything in the fit group. */
function useCameraFit(
  fitVersion: number,
  fitGroup: React.RefObject<Group | null>,
  controls: React.MutableRefObject<OrbitControlsImpl | null>,
  is3D: boolean,
  restoreVersion: number,
) {
  const { camera, size, invalidate } = useThree();
  const handled = useRef(0);
  // A saved camera applied after a fit was asked for wins over it.
  const restores = useRef(0);
  useEffect(() => {
    restores.current += 1;
    animation.current = null;
  }, [restoreVersion]);
  const animation = useRef<{
    elapsed: number;
    from: { position: Vector3; target: Vector3; zoom: number };
    to: { position: Vector3; target: Vector3; zoom: number };
    camera: unknown;
  } | null>(null);

  useEffect(() => {
    if (fitVersion === 0 || fitVersion === handled.current || !fitGroup.current || !controls.current) return;
    handled.current = fitVersion;
    const stop = () => {
      animation.current = null;
    };
    const ticket = restores.current;
    const start = (): boolean => {
      if (restores.current !== ticket) return true;
      const orbit = controls.current;
      if (!fitGroup.current || !orbit) return false;
      const points = collectPoints(fitGroup.current);
      const zoomNow = (camera as { zoom?: number }).zoom ?? 1;
      let to: { position: Vector3; target: Vector3; zoom: number } | null = null;
      if (is3D && camera instanceof ThreePerspective) {
        const fit = perspectiveFit(points, camera);
        if (fit) to = { position: fit.position, target: fit.target, zoom: zoomNow };
      } else {
        const fit = planFit(points, size);
        if (fit) to = { position: new Vector3(...fit.position), target: new Vector3(...fit.target), zoom: fit.zoom };
      }
      if (!to) return false;
      const from = { position: camera.position.clone(), target: orbit.target.clone(), zoom: zoomNow };
      animation.current = { elapsed: window.matchMedia?.('(prefers-reduced-motion: reduce)').matches ? FIT_SECONDS : 0, from, to, camera };
      orbit.addEventListener('start', stop);
      invalidate();
      done = true;
      return true;
    };
    let done = false;
    // Tracks that have just come may not be drawn yet: the fit waits a little for them.
    let tries = 0;
    const timer = start() ? null : setInterval(() => {
      if (start() || ++tries >= FIT_RETRIES) clearInterval(timer ?? undefined);
    }, FIT_RETRY_MS);
    return () => {
      if (timer) clearInterval(timer);
      // Cut short while it waited (the view resized): the next run waits again.
      if (!done && tries < FIT_RETRIES) handled.current = 0;
      controls.current?.removeEventListener('start', stop);
    };
  }, [fitVersion, fitGroup, controls, camera, size, is3D, invalidate]);

  useFrame((_, delta) => {
    const run = animation.current;
    if (!run || !controls.current) return;
    if (run.camera !== camera) {
      animation.current = null;
      return;
    }
    run.elapsed = Math.min(FIT_SECONDS, run.elapsed + Math.min(delta, 0.1));
    const t = easeInOutCubic(run.elapsed / FIT_SECONDS);
    camera.position.lerpVectors(run.from.position, run.to.position, t);
    controls.current.target.lerpVectors(run.from.target, run.to.target, t);
    const zoomable = camera as { zoom?: number; updateProjectionMatrix?: () => void };
    if (zoomable.zoom !== undefined) {
      zoomable.zoom = interpolateZoom(run.from.zoom, run.to.zoom, t);
      zoomable.updateProjectionMatrix?.();
    }
    controls.current.update();
    if (run.elapsed >= FIT_SECONDS) animation.current = null;
    else invalidate();
  });
}
