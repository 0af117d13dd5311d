// A small layout for the vehicle tests and bench: straights of 200 mm laid end to end along x.
import type { PlacedTrack, ViewCatalogue } from '../geometry';
import type { MirroredLocomotive, MirroredTrain } from './vehiclePoses';

export const straightCatalogue: ViewCatalogue = {
  definitions: { 1: { id: 1, track_type: 'Fixed', ports: [11, 12], paths: [1] } },
  ports: { 11: { position: { x: 0, y: 0 }, rotation: 180 }, 12: { position: { x: 200, y: 0 }, rotation: 0 } },
  paths: { '1_1': { id: 1, from_port: 11, to_port: 12, length: 200 } },
};

export function straightLine(count: number): Record<string, PlacedTrack> {
  const tracks: Record<string, PlacedTrack> = {};
  for (let i = 1; i <= count; i += 1) tracks[i] = { id: i, definition: 1, position: { x: (i - 1) * 200, y: 0 }, rotation: 0 };
  return tracks;
}

/** `trainCount` trains of one locomotive and `wagons` wagons, each vehicle on its own track. */
export function trainsOn(trainCount: number, wagons: number) {
  const locomotives: Record<string, MirroredLocomotive> = {};
  const trains: Record<string, MirroredTrain> = {};
  let track = 1;
  for (let t = 1; t <= trainCount; t += 1) {
    const at = () => ({ track_id: track++, path_id: 1, abscissa: 73 });
    const locoPosition = at();
    locomotives[t] = { id: t, name: `L${t}`, position: locoPosition, forward_direction: true, status: 'Running', speed: 80, max_speed: 200, scale: 'HO', length_mm: 200 };
    const composition = [{ type: 'Locomotive', id: t }, ...Array.from({ length: wagons }, () => ({ type: 'Wagon', length_mm: 161 }))];
    trains[100 + t] = {
      id: 100 + t,
      status: 'Running',
      composition,
      vehicles: composition.map((_v, i) => ({ position: i === 0 ? locoPosition : at(), forward_direction: true })),
    };
  }
  return { locomotives, trains, trackCount: track - 1 };
}
